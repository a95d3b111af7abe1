/*
 * Points KORVEL_HOME at a temporary folder and afterwards restores its old value, or unsets it
 * again.
 */
#include "TestHome.h"

TestHome::TestHome()
    : m_previous(qgetenv("KORVEL_HOME"))
    , m_hadPrevious(qEnvironmentVariableIsSet("KORVEL_HOME"))
{
    qputenv("KORVEL_HOME", m_dir.path().toLocal8Bit());
}

TestHome::~TestHome()
{
    if (m_hadPrevious)
        qputenv("KORVEL_HOME", m_previous);
    else
        qunsetenv("KORVEL_HOME");
}
