#pragma once
// A test fixture, not a window of the product: with KV_SMOKE_TEST=<folder> the program opens a
// dialog that holds one control of every kind, waits until it is on screen, saves a screenshot
// (smoke.png) and a listing of its widgets (widgets.txt) into that folder and quits with 0.
#include <memory>
#include <string>

namespace pf {
class Wnd;
}

namespace kvqt {
class Presenter;
}

// Starts the fixture; the program's loop runs it and ends with the model's quit. The caller
// keeps the fixture window until the loop has ended.
std::unique_ptr<pf::Wnd> StartSmokeFixture(kvqt::Presenter& presenter, const std::string& folder);
// Saves a screenshot of the main window `seconds` after start into `path`, and keeps running.
void ScheduleScreenshot(kvqt::Presenter& presenter, const std::string& path, int seconds);
