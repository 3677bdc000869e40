// Helpers shared by the suites: a headless display with a real software renderer, temporary
// folders, the built run tree.
#pragma once
#include <string>
#include <vector>

#include "platform/display.h"

// Starts the headless platform once per process and (re)opens a window of this size whose
// virtual canvas is the same size, so drawn coordinates are pixel coordinates.
void UseHeadlessDisplay(int width = 800, int height = 600);

// A fresh folder under /tmp, removed by RemoveTree.
std::string MakeTempFolder(const std::string& tag);
// The whole file as bytes; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
// A text file's lines without their ends (LF), and the lines written back with LF ends (the
// replay and script tests edit files this way).
std::vector<std::string> TextFileLines(const std::string& path);
void WriteTextFileLines(const std::string& path, const std::vector<std::string>& lines);
void RemoveTree(const std::string& path);

std::string RunTreeFolder();        // build/run of this build
std::string RunTreeCommonFolder();  // its Files/Common
// A fresh run tree under /tmp (removed by RemoveTree) whose game files are links to the build's,
// one by one, so that whatever a run writes (settings, log, scores, screenshots) stays in it; the
// build's score file is left out. Empty when the folder cannot be made.
std::string MakeLinkedRunTree(const std::string& tag);

// The frame drawn so far, read back at the display's size.
platform::Pixmap ReadFrame();
struct Rgb {
    int r, g, b;
};
Rgb PixelAt(const platform::Pixmap& picture, int x, int y);

// A command line run through the shell, its output captured (add " 2>&1" for errors too).
struct RunResult {
    int exitCode = -1;
    std::string output;
};
RunResult RunCommand(const std::string& command);
