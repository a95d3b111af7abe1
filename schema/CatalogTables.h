#pragma once

#include "TableDef.h"

#include <QList>

// The declarations behind TableCatalog, built once.
QList<TableDef> buildCatalogTables();
