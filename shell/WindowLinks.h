#pragma once
// The small API through which every data window takes part in the window links and in symbol
// drag-and-drop. Windows name themselves by their link name ("Chart", "Stocks", ...).
//
// Threading: JoinLinkGroup, LeaveLinkGroup, UpdateLinkSymbol, StartSymbolDrag and
// DropLinkedSymbol belong to the user-interface thread. BroadcastLinkSymbol may be called from
// any thread: the children are collected under the registry's lock, the lock is released, and
// each child gets the symbol on the user-interface thread (directly when the caller is that
// thread, else through a message to it; a child that closed meanwhile is skipped).
#include <cstdint>

#include "platform/ui/doc/DragDrop.h"

class CFormViewUpdateWnd;

// Window opens (OnInitialUpdate): BindWindow (or BindByName for the trade manager) else a new
// parent record; stores the window's link id in *docLinkId.
void JoinLinkGroup(CFormViewUpdateWnd* wnd, const char* linkName, int32_t* docLinkId,
                   const char* symbolKey = "", bool byName = false);
// OnDestroy: the window's group and its memberships go.
void LeaveLinkGroup(CFormViewUpdateWnd* wnd);
// SetSymbol / ReceiveLinkedSymbol: the window's own records keep its current symbol.
void UpdateLinkSymbol(CFormViewUpdateWnd* wnd, const char* symbolKey);
// From any thread: children get the symbol on the user-interface thread.
void BroadcastLinkSymbol(CFormViewUpdateWnd* wnd, const char* symbolKey, int32_t instrumentType);

// The clipboard format of a dragged symbol, "OBRIDRAGDROP".
pf::UINT LinkDragFormat();

// Drag source: runs the drag with the "OBRIDRAGDROP" payload (move and copy allowed). The
// payload names the window by its handle and link id, never by a pointer; the receiver checks
// both against the open windows.
// The payload alone (128 bytes in the "OBRIDRAGDROP" format), as StartSymbolDrag offers it.
pf::DataObject MakeSymbolDragData(const CFormViewUpdateWnd* wnd, const char* symbolKey, const char* linkName,
                                  int32_t instrumentType);
pf::DROPEFFECT StartSymbolDrag(CFormViewUpdateWnd* wnd, const char* symbolKey, const char* linkName,
                               int32_t instrumentType);

// The shared OnDrop form. Refused (false, nothing changed) unless the payload's handle and id
// name the same window open here; data from another program is refused so. Standard:
// receive, broadcast to the children, link the source as a child (not from "TopList" or
// "TradeManager"). OptionsOnly: the same, only for an option (instrument type 1).
// ReceiveOnly: only the window's own ReceiveLinkedSymbol.
enum class DropForm { Standard, OptionsOnly, ReceiveOnly };
bool DropLinkedSymbol(CFormViewUpdateWnd* wnd, const pf::DataObject& data, const char* linkName,
                      DropForm form = DropForm::Standard);

// Unique among open windows, never -1.
int32_t LinkIdOf(const CFormViewUpdateWnd* wnd);

// A drop target that a data window owns and registers for itself (Register(this) in OnCreate,
// Revoke in OnDestroy; one per window, never shared): it accepts only "OBRIDRAGDROP" from this
// program and hands drops to DropLinkedSymbol with its form.
class CSymbolDropTarget : public pf::DropTarget {
public:
    CSymbolDropTarget(const char* linkName, DropForm form = DropForm::Standard);
    bool CanAccept(const pf::DataObject& data) const override;
    bool OnDrop(pf::Wnd* wnd, const pf::DataObject& data, pf::DROPEFFECT effect, pf::POINT pt) override;

private:
    char m_szLinkName[50];
    DropForm m_form;
};
