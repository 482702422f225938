/*
 * Copies an entry's reference into its fixed cell; archives nothing.
 */
#include "books/ECNRow.h"

#include "books/BookText.h"

PF_IMPLEMENT_SERIAL(CECNRow, 1)

void CECNRow::Serialize(pf::Archive&) {}

void CECNRow::SetReference(std::string_view reference) { books::CopyCell(m_reference, reference); }
