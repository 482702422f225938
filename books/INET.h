#pragma once
// The INET book window: the INET ECN's order book of one stock symbol. The wire calls the ECN
// "ISLD" (its code, its kind name and its layouts' key); the window names itself "INET" and
// writes "INET" n ".isl".
#include <string>

#include "books/EcnBookDoc.h"
#include "books/EcnBookView.h"

class CECNBooksISLDViewDoc : public CEcnBookDoc {};

class CECNBooksISLDView : public CEcnOrderBookView {
public:
    static const Traits kTraits;
    CECNBooksISLDView();

protected:
    void ReportUnknownSymbol(const std::string& symbol) override;
    void ReportNotPermitted(const std::string& symbol) override;
};
