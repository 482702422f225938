/*
 * Translates between the model's data objects and Qt's mime data, and uses that for drops and for
 * the clipboard. A drag or drop is first checked for local files, and only without them is it
 * converted and offered to the drop target found for the window. The clipboard bridge copies in
 * both directions; a sequence number and an exporting flag keep a copy made in one direction from
 * being sent back in the other.
 */
#include "gui/qt/DragDropQt.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "platform/ui/Wnd.h"

namespace kvqt {
namespace {
const QString kPrefix = QStringLiteral("application/x-kestrelvane-format;");
}

QString MimeForFormat(pf::UINT format) {
    if (format == pf::CF_TEXT) return QStringLiteral("text/plain");
    const std::string name = pf::GetClipboardFormatName(format);
    if (!name.empty()) return kPrefix + "name=" + QString::fromStdString(name);
    return kPrefix + "id=" + QString::number(format);
}

// The inverse of MimeForFormat. An id that is not a number also gives 0, since toUInt returns 0 on
// failure, and FromMimeData skips such types.
pf::UINT FormatForMime(const QString& mime) {
    if (mime == QLatin1String("text/plain")) return pf::CF_TEXT;
    if (!mime.startsWith(kPrefix)) return 0;
    const QString rest = mime.mid(kPrefix.size());
    if (rest.startsWith("name=")) return pf::FindClipboardFormat(rest.mid(5).toStdString());
    if (rest.startsWith("id=")) return rest.mid(3).toUInt();
    return 0;
}

// The caller owns the result; Sync hands it on to Qt's clipboard, which takes ownership. Formats
// that have no data are left out.
QMimeData* ToMimeData(const pf::DataObject& data) {
    auto* mime = new QMimeData;
    for (pf::UINT f : data.GetFormats()) {
        const auto bytes = data.GetData(f);
        if (!bytes) continue;
        mime->setData(MimeForFormat(f), QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
    }
    return mime;
}

pf::DataObject FromMimeData(const QMimeData& mime) {
    pf::DataObject out;
    for (const QString& type : mime.formats()) {
        const pf::UINT f = FormatForMime(type);
        if (f == 0) continue;
        const QByteArray b = mime.data(type);
        out.SetData(f, std::vector<uint8_t>(b.begin(), b.end()));
    }
    // Qt can offer text without a text/plain entry, for instance from a list of URLs; it is taken
    // only when no CF_TEXT was stored above.
    if (!out.IsDataAvailable(pf::CF_TEXT) && mime.hasText()) out.SetText(mime.text().toStdString());
    // Our own drags run in the model; whatever comes through Qt's drop events is another program's.
    out.SetFromOutside(true);
    return out;
}

std::vector<std::string> LocalFiles(const QMimeData& mime) {
    std::vector<std::string> paths;
    for (const QUrl& u : mime.urls())
        if (u.isLocalFile()) paths.push_back(u.toLocalFile().toStdString());
    return paths;
}

bool HandleDragEnter(pf::Wnd* wnd, QDragEnterEvent* e) {
    if (!wnd || !e->mimeData()) return false;
    pf::DropTarget* target = pf::FindDropTarget(wnd);
    // Files are accepted here without asking a target; whether the window takes them is decided in
    // HandleDrop.
    if (!LocalFiles(*e->mimeData()).empty() || (target != nullptr && target->CanAccept(FromMimeData(*e->mimeData())))) {
        e->acceptProposedAction();
        return true;
    }
    return false;
}

bool HandleDrop(pf::Wnd* wnd, QDropEvent* e, QPoint clientPt) {
    if (!wnd || !e->mimeData()) return false;
    const pf::POINT pt{clientPt.x(), clientPt.y()};
    if (const auto files = LocalFiles(*e->mimeData()); !files.empty()) {
        // A drop with local files ends here either way: if it is refused, the drop target is not
        // tried.
        if (!pf::DropFilesOn(wnd, files, pt)) return false;
        e->acceptProposedAction();
        return true;
    }
    pf::Wnd* owner = nullptr;
    pf::DropTarget* target = pf::FindDropTarget(wnd, &owner);
    if (!target) return false;
    const pf::DataObject data = FromMimeData(*e->mimeData());
    if (!target->CanAccept(data)) return false;
    // The target hears OnDragEnter only now, because HandleDragEnter asks no more than CanAccept.
    // The effect it returns is the one passed to OnDrop, and DROPEFFECT_NONE ends the drop.
    const pf::DROPEFFECT effect = target->OnDragEnter(owner ? owner : wnd, data, 0, pt);
    if (effect == pf::DROPEFFECT_NONE) return false;
    if (!target->OnDrop(owner ? owner : wnd, data, effect, pt)) return false;
    e->acceptProposedAction();
    return true;
}

ClipboardBridge::ClipboardBridge(QObject* parent) : QObject(parent) {
    // Starting from the current number means that contents already on the model's clipboard are
    // not exported until it changes again.
    seenSeq_ = pf::Clipboard::GetSequenceNumber();
    if (QClipboard* cb = QGuiApplication::clipboard()) connect(cb, &QClipboard::dataChanged, this, [this] { Import(); });
}

void ClipboardBridge::Sync() {
    const uint32_t seq = pf::Clipboard::GetSequenceNumber();
    if (seq == seenSeq_) return;
    seenSeq_ = seq;
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb) return;
    // setMimeData makes Qt emit dataChanged, which calls Import; the flag stops it from emptying
    // the model's clipboard and refilling it with its own data.
    exporting_ = true;
    cb->setMimeData(ToMimeData(pf::Clipboard::GetContents()));
    exporting_ = false;
}

void ClipboardBridge::Import() {
    if (exporting_) return;
    QClipboard* cb = QGuiApplication::clipboard();
    const QMimeData* mime = cb ? cb->mimeData() : nullptr;
    if (!mime) return;
    const pf::DataObject data = FromMimeData(*mime);
    pf::Clipboard::Empty();
    for (pf::UINT f : data.GetFormats())
        if (auto bytes = data.GetData(f)) pf::Clipboard::SetData(f, std::move(*bytes));
    // Emptying and filling the clipboard above count as changes of the model's clipboard. Taking
    // the number last makes the next Sync see nothing new, so the imported data is not put back on
    // Qt's clipboard.
    seenSeq_ = pf::Clipboard::GetSequenceNumber();
}

}  // namespace kvqt
