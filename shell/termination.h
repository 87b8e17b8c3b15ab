#pragma once

class QDialog;

// The setup dialog's Quit asks the application to terminate: every modal
// window and message box that is open closes at once with a Cancel result,
// every one opened afterwards closes at once too, and the program ends when
// control returns to the main event loop.
void RequestTermination();
bool TerminationRequested();

// Shows a dialog modally; returns QDialog::Rejected at once while
// termination is pending. Every modal window goes through it.
int ExecModal(QDialog& dialog);

// The lock: closes every modal window shown through ExecModal, innermost
// first, each as its Cancel (a message box answers MsgResult::Cancel, "&Non"
// where it asks), whatever its own reject() would do; until
// EndClosingModalWindows, every ExecModal returns QDialog::Rejected at once,
// so that the handlers behind the windows unwind without opening others.
void CloseModalWindows();
void EndClosingModalWindows();
// Whether a window shown through ExecModal is still in its modal loop.
bool ModalWindowOpen();

void resetTerminationForTesting();
