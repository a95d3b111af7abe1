/*
 * Defines the lcOpc category without setting a minimum severity in code.
 */
#include "OpcLogging.h"

Q_LOGGING_CATEGORY(lcOpc, "korvel.opc")
