// The widget makers' registry (WidgetFactory.h).
#include <mutex>
#include <utility>
#include <vector>

#include "gui/qt/PaintReplayWidget.h"
#include "gui/qt/WidgetFactory.h"

namespace kvqt {
namespace {

struct Registry {
    std::mutex m;
    int next = 1;
    std::vector<std::pair<int, WidgetMaker>> makers;
};

// The registry is built on the first call, so a maker registered during static initialisation
// finds it ready whatever order the source files initialise in.
Registry& Reg() {
    static Registry r;
    return r;
}

}  // namespace

int RegisterWidgetMaker(WidgetMaker maker) {
    auto& r = Reg();
    std::lock_guard<std::mutex> lk(r.m);
    const int id = r.next++;
    r.makers.emplace_back(id, std::move(maker));
    return id;
}

void RemoveWidgetMaker(int id) {
    auto& r = Reg();
    std::lock_guard<std::mutex> lk(r.m);
    // An id that is unknown or already removed matches nothing, and ids are not handed out again.
    std::erase_if(r.makers, [id](const auto& p) { return p.first == id; });
}

QWidget* MakeRegisteredWidget(pf::Wnd* wnd, QWidget* parent, Presenter& presenter) {
    std::vector<WidgetMaker> makers;
    {
        auto& r = Reg();
        std::lock_guard<std::mutex> lk(r.m);
        // The copy is newest first, so a later maker takes precedence. The makers run after the
        // lock is released, because one that registers or builds another widget would lock this
        // non-recursive mutex again.
        for (auto it = r.makers.rbegin(); it != r.makers.rend(); ++it) makers.push_back(it->second);
    }
    for (auto& make : makers)
        if (QWidget* w = make(wnd, parent, presenter)) return w;
    return nullptr;
}

QWidget* MakePaintedWidget(pf::Wnd* wnd, QWidget* parent, Presenter& presenter) {
    return new PaintedWidget(wnd, parent, presenter);
}

}  // namespace kvqt
