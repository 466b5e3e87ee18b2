#include "cli/CliLog.h"

// Critical is the lowest level that shows: the command line never logs at it.
Q_LOGGING_CATEGORY(lcCli, "mivora.cli", QtCriticalMsg)
