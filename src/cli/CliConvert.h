#pragma once

// export and import: one sequence of a buffer file as a CSV or JSON table,
// and a CSV table back into a sequence of a buffer file.

#include <QStringList>

namespace seq::cli {

int runExport(const QStringList &arguments);
int runImport(const QStringList &arguments);

} // namespace seq::cli
