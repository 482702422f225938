#pragma once
// Drag-and-drop and the clipboard between Qt and the model's formats. CF_TEXT is text/plain;
// a registered format travels as "application/x-kestrelvane-format;name=<its name>" (other
// standard formats as ";id=<n>"), its bytes unchanged. Files dropped from outside go to the
// model's drop-files path; other drops to the window's DropTarget.
#include <QObject>
#include <QString>
#include <string>
#include <vector>

#include "platform/ui/doc/DragDrop.h"

class QMimeData;
class QDropEvent;
class QDragEnterEvent;

namespace kvqt {

QString MimeForFormat(pf::UINT format);
// 0 for a mime type that is not one of ours.
pf::UINT FormatForMime(const QString& mime);
QMimeData* ToMimeData(const pf::DataObject& data);
pf::DataObject FromMimeData(const QMimeData& mime);
// The local file paths of a drop (empty when it carries none).
std::vector<std::string> LocalFiles(const QMimeData& mime);

// Drag events on the widget of `wnd`: files go to pf::DropFiles (the frame's WM_DROPFILES),
// anything else to the window's drop target. Return whether the event was accepted.
bool HandleDragEnter(pf::Wnd* wnd, QDragEnterEvent* e);
bool HandleDrop(pf::Wnd* wnd, QDropEvent* e, QPoint clientPt);

// Keeps the model's process clipboard and Qt's clipboard the same, both ways.
class ClipboardBridge : public QObject {
    Q_OBJECT
public:
    explicit ClipboardBridge(QObject* parent = nullptr);
    // The model's clipboard changed since the last look: put it on Qt's (called by the
    // presenter after each pump).
    void Sync();

private:
    void Import();
    uint32_t seenSeq_ = 0;
    bool exporting_ = false;
};

}  // namespace kvqt
