/*
 * Serialize leaves the archive untouched, whether it is storing or loading.
 */
#include "quotes/NewsViewDoc.h"

CNewsViewDoc::CNewsViewDoc() = default;
CNewsViewDoc::~CNewsViewDoc() = default;

void CNewsViewDoc::Serialize(pf::Archive&) {}
