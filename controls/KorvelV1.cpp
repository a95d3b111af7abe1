#include "KorvelV1.h"

#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/TFCheckbox.h"
#include "controls/pages/ProgrammingPage.h"
#include "platform/objects/ObjectRegistry.h"

namespace KorvelV1
{

int registerClasses()
{
    // One class of each library: referencing them keeps each library
    // loaded, and loading it runs its registrations.
    const QMetaObject *anchors[] = { &KorvelDataSource::staticMetaObject, &TFCheckbox::staticMetaObject,
        &ProgrammingPage::staticMetaObject };
    int named = 0;
    for (const QMetaObject *anchor : anchors)
        named += anchor->className() ? 1 : 0;
    Q_ASSERT(named == 3);
    return int(ObjectRegistry::instance().progIds().size());
}

} // namespace KorvelV1
