#pragma once
// Developer aid for the documentation: a real run from the main window, photographed.
#include <QString>

class QWidget;

// Once the event loop runs: types the two folders into the main window's folder fields
// (txtSrcFolder, txtTgtFolder), presses its run button (cmdExec), saves a grab of the progress
// window while it shows the middle file of the run to pngFile, and quits the program after
// the run without the main window's close question.
void screenshotProgressRun(
    QWidget* mainWindow, const QString& pngFile, const QString& sourceFolder, const QString& targetFolder);
