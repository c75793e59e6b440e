#pragma once

#include <QHeaderView>
#include <QTableView>

namespace k27305 {

// Rows only as high as a line of text needs, so that a settings table shows many of them at once.
inline void CompactRows(QTableView* table) {
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
}

}  // namespace k27305
