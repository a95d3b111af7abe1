#include "LinkSetup.h"

namespace Link {
void install()
{
}
}
