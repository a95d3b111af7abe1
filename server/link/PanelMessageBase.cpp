/*
 * Allocates and fills a message's frame buffer, and copies one message into another up to its
 * length, dropping the payload made from the target's old bytes.
 */
#include "PanelMessageBase.h"

#include <cstring>

PanelMessageBase::PanelMessageBase()
    : m_frame(new uint8_t[kCapacity])
{
    std::memset(m_frame.get(), kFill, kCapacity);
}

PanelMessageBase::~PanelMessageBase() = default;

void PanelMessageBase::CopyFrom(const PanelMessageBase &other)
{
    if (&other == this)
        return;
    m_length = other.m_length;
    m_timeStamp = other.m_timeStamp;
    m_complete = other.m_complete;
    std::memcpy(m_frame.get(), other.m_frame.get(), m_length);
    m_payload.clear();
    m_payloadMade = false;
}
