/*
 * One shared LogbookXref, built on first call and reused afterwards.
 */
#include "source/logbook_xref.h"

namespace k27305 {

LogbookXref& SourceLogbookXref() {
  static LogbookXref xref;
  return xref;
}

}  // namespace k27305
