#pragma once

// The real seams: QMessageBox and QFileDialog.

#include "seams/FileDialog.h"
#include "seams/Messenger.h"

class QWidget;

namespace seq {

class MessageBoxMessenger : public Messenger {
public:
    explicit MessageBoxMessenger(QWidget *parent)
        : parent_(parent)
    {
    }
    void inform(const QString &title, const QString &text) override;
    void warn(const QString &title, const QString &text) override;
    // A box with the question icon and buttons "Save", "Discard", "Cancel",
    // "Restore", "Yes", "No" as asked.
    Answer ask(const QString &title, const QString &text, const QList<Answer> &buttons,
               Answer escape) override;

private:
    QWidget *parent_;
};

class QtFileDialog : public FileDialog {
public:
    explicit QtFileDialog(QWidget *parent)
        : parent_(parent)
    {
    }
    bool showSave() override;
    bool showOpen() override;

    // "Data Files (*.dat)|*.dat|All Files (*.*)|*.*" as QFileDialog name filters.
    static QStringList nameFilters(const QString &filter);

private:
    bool show(bool save);
    QWidget *parent_;
};

} // namespace seq
