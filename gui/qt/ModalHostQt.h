#pragma once
// Modal windows of the model shown with Qt: a Dialog (already created by DoModal, with its
// widgets made by the presenter) is shown as a modal top-level window while a nested Qt loop
// runs and the model's queue is pumped in it, until the dialog ends; message boxes, the file,
// colour and font dialogs are Qt's own; printing gets a minimal answer; context menus are a
// QMenu. A drag of the model waits in the same nested loop. A modal call made on another thread reaches this host on the Qt thread (the model
// hands it over), so only that thread waits.
#include <QString>
#include <functional>

#include "platform/ui/dlg/ModalHost.h"

class QMessageBox;

namespace kvqt {

class Presenter;

class ModalHostQt : public pf::ModalHost {
public:
    explicit ModalHostQt(Presenter& presenter) : presenter_(presenter) {}
    pf::INT_PTR RunModal(pf::ModalRequest& request) override;

    // A Qt message box with the buttons and icon of MB_* flags; each button's model id is in
    // its "kvId" property. Exposed for tests.
    static QMessageBox* MakeMessageBox(const pf::ModalRequest& request);
    // "Text (*.txt)|*.txt||" as Qt's filter list ("Text (*.txt);;...").
    static QString QtFilter(const std::string& filter);

    // A nested Qt loop that pumps the model's queue until `done` holds after a pump or the
    // model quits: Qt's input keeps reaching the model meanwhile. A modal dialog waits in it,
    // and so does a drag (the presenter installs it as the drag loop host).
    void RunNestedLoop(const std::function<bool()>& done);

private:
    pf::INT_PTR RunDialog(pf::ModalRequest& request);
    pf::INT_PTR RunMessageBox(pf::ModalRequest& request);
    pf::INT_PTR RunFile(pf::ModalRequest& request);
    pf::INT_PTR RunColor(pf::ModalRequest& request);
    pf::INT_PTR RunFont(pf::ModalRequest& request);
    pf::INT_PTR RunPrint(pf::ModalRequest& request);
    pf::INT_PTR RunMenu(pf::ModalRequest& request);

    Presenter& presenter_;
};

}  // namespace kvqt
