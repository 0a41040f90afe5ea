#pragma once

#include "shell/frmMain.h"

#include <gtest/gtest.h>

#include <memory>

// The base of the tests that drive windows: a real main window, so child windows have
// their MDI area, over a fresh analysis, settings and window layout. A fixture that lays
// out a database first overrides SetUp and calls OpenMainWindow after it.
class MainWindowFixture : public ::testing::Test {
protected:
    enum class Visibility { Shown, Hidden };

    void SetUp() override { OpenMainWindow(); }
    void TearDown() override { CloseMainWindow(); }

    // Resets AnalysisState, AppSettings and WindowLayout, then opens a 1400 x 1000 main window.
    void OpenMainWindow(Visibility visibility = Visibility::Shown);
    // Deletes every child window still loaded and the help window, then the main window,
    // and lets what was closed on the way go.
    void CloseMainWindow();

    // Lets the pages that navigation closed go, as the event loop would.
    static void Settle();

    std::unique_ptr<frmMain> main_;
};
