#pragma once

// KorvelV1 gathers the data source, the input controls and the pages. Each
// class registers its ProgID when its library loads; a program that creates
// them by name calls registerClasses() once, which references every library
// of KorvelV1 so that the linker keeps them all (a library only reached by
// name would be dropped).
namespace KorvelV1
{
// The number of ProgIDs registered.
int registerClasses();
} // namespace KorvelV1
