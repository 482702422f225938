#pragma once
// CREDI: the INCA book window. The shared ECN book window with two CRediBookListCtrl (opening
// orders, size codes, routed mark; a new order below the others of its price) fed by the
// INCA book messages (CIncaBook). What differs from the other ECN books: a symbol change
// empties both lists at once; a refused snapshot ('*', '$') leaves the lists as they are and
// its box has no icon; the symbol entry shows a stored or linked key without its market code;
// the price, shares and routed columns share the width (a sixth each) until a font change.
//
// Threading: as CEcnBookView. AcceptMessage (dispatcher) reads the snapshot flag only;
// ApplyMessage (worker) changes the lists, each under its own lock.
#include <array>
#include <string>

#include "books/EcnBookView.h"
#include "books/INCABook.h"
#include "books/RediBookListCtrl.h"

class CREDI : public CEcnBookView {
public:
    static const Traits kTraits;

    CREDI();
    ~CREDI() override;

    CRediBookListCtrl& BidList() { return m_BidList; }
    CRediBookListCtrl& AskList() { return m_AskList; }

    int32_t SetSymbol(const char* symbolKey, int32_t instrumentType) override;
    void ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) override;

protected:
    CColorListCtrl& BidListCtrl() override { return m_BidList; }
    CColorListCtrl& AskListCtrl() override { return m_AskList; }
    void SetupList(CColorListCtrl& list) override;
    void SizeColumns(CColorListCtrl& list, int clientWidth) override;
    void ClearBooks() override;
    void ApplyLevelColors(const std::array<pf::COLORREF, 7>& colors) override;
    bool AcceptMessage(const char* message, int length) override;
    void ApplyMessage(const char* message, int length) override;

    void OnInitialUpdate() override;
    bool OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;

private:
    // '*' / '$': the flags fall, drawing comes back, the subscription goes; the lists stay.
    void Refuse(const std::string& symbol, bool notPermitted);
    // Empties both lists with their drawing held (user-interface thread).
    void EmptyLists();

    CRediBookListCtrl m_BidList;
    CRediBookListCtrl m_AskList;
    CIncaBook m_Book;
};
