#pragma once

// "Record" and "Simplify Steps..." of the Edit menu.
//
// "Record" (R) is the timeline window's Record seen from the editor: it
// switches the same recording (the timeline window is made, unshown, when
// it is not there yet) and shows its state, checked and with a red mark in
// the status line while a move is recorded. R works wherever the editor has
// the focus but in a text or number box, which take the letter as typing.
// What the timeline would say about it (no port open, the PC emulator
// playing) goes to the status line too.
//
// "Simplify Steps..." opens the dialog over the selected steps; its
// "Simplify" makes them fewer (StepSimplifying), one undo step.

#include <QDialog>
#include <QObject>
#include <QPointer>

class QSettings;

namespace seq {

class Form1;
class StepSimplifying;
class TimelinePresenter;
struct Form1Controls;

class RecordingPresenter {
public:
    RecordingPresenter(Form1 &window, Form1Controls &controls, TimelinePresenter &timeline,
                       StepSimplifying &simplifying, QSettings *&settings);

private:
    // Switches the timeline's Record as the editor's "Record" (R) asks.
    void switchRecording(bool on);
    // Shows in the editor whether a move is being recorded.
    void showRecording(bool on);
    void openSimplifyDialog();

    Form1 &form_;
    Form1Controls &ui_;
    TimelinePresenter &timeline_;
    QSettings *&settings_; // the window's: where the dialog keeps its tolerance
    StepSimplifying &stepSimplifying_;
    QPointer<QDialog> dialogSimplify_; // while it is open
    QObject context_;
};

} // namespace seq
