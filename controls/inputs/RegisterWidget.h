#pragma once

#include "platform/objects/ObjectRegistry.h"

// Registers a widget class under "KorvelActiveX.<Class>". Widgets take a
// QWidget parent only, so the factory hands the parent over as a widget.
#define KORVEL_REGISTER_WIDGET(Class)                                                                  \
    static const ObjectRegistryDetail::Registrar korvelWidgetRegistrar##Class(                         \
        QStringLiteral("KorvelActiveX." #Class),                                                       \
        [](QObject *parent) -> QObject * { return new Class(qobject_cast<QWidget *>(parent)); })
