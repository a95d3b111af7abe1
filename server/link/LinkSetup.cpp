#include "LinkSetup.h"

#include "OPort.h"
#include "server/core/ODevice.h"

namespace Link
{
void install()
{
    ODevice::setPortFactory([](const QString &name) -> PortPtr { return std::make_shared<OPort>(name); });
}
} // namespace Link
