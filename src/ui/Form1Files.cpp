/*
 * Joins saving, loading and the configuration dialog to the main window. Two adapters let the file
 * code and the dialog write to the window's labels and sliders without knowing its widgets. Each
 * menu action obtains the session's commands through fileCommands, which sets their messenger,
 * dialog and current file just before use.
 */
#include "ui/Form1.h"

#include "files/SettingsFile.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

namespace seq {

namespace {

class Form1FilesView : public FilesView {
public:
    Form1FilesView(Form1 &form, Form1Controls &controls)
        : form_(form)
        , ui_(controls)
    {
    }

    void ConfigRefresh() override { form_.ConfigRefresh(); }
    void showClearAll() override
    {
        ui_.LabelSeq->setText(sequenceLabelText(0));
        ui_.LabelStep->setText(stepLabelCleared());
    }
    void setSequenceCaption(const QString &caption) override { ui_.LabelSeq->setText(caption); }
    void showOffsetReport(const OffsetReport &report) override { form_.showOffsetReport(report); }

private:
    Form1 &form_;
    Form1Controls &ui_;
};

class Form1ConfigDialogHost : public ConfigDialogHost {
public:
    Form1ConfigDialogHost(Form1 &form, Form1Controls &controls)
        : form_(form)
        , ui_(controls)
    {
    }

    void setEditingEnabled(bool enabled) override { form_.setEditingEnabled(enabled); }
    void setChannelCaption(int channel, const QString &caption) override
    {
        // The channel indexes both arrays directly, so it must be one they hold. Label and slider
        // carry the same caption and are changed together.
        ui_.LabelChannels[channel]->setText(caption);
        ui_.CWSlide1[channel]->setCaption(caption);
    }
    int sliderValue(int channel) const override { return ui_.CWSlide1[channel]->value(); }
    void setSliderValue(int channel, int value) override { ui_.CWSlide1[channel]->setValue(value); }
    void setSliderAxisMaximum(int channel, int maximum) override
    {
        ui_.CWSlide1[channel]->setAxisMaximum(maximum);
    }
    void setSliderAxisMinimum(int channel, int minimum) override
    {
        ui_.CWSlide1[channel]->setAxisMinimum(minimum);
    }
    void ConfigRefresh() override { form_.ConfigRefresh(); }

private:
    Form1 &form_;
    Form1Controls &ui_;
};

} // namespace

void Form1::makeFilesView()
{
    filesView = std::make_unique<Form1FilesView>(*this, ui_);
}

void Form1::setupFiles()
{
    // Created before the actions are connected, because openDialogConfig dereferences it.
    configDialogHost = std::make_unique<Form1ConfigDialogHost>(*this, ui_);

    connect(ui_.SaveBuffer, &QAction::triggered, this, [this] { fileCommands().saveBuffer(); });
    connect(ui_.LoadBuffer, &QAction::triggered, this, [this] { fileCommands().loadBuffer(); });
    connect(ui_.SaveConfig, &QAction::triggered, this, [this] { fileCommands().saveConfig(); });
    connect(ui_.LoadConfig, &QAction::triggered, this, [this] { fileCommands().loadConfig(); });
    connect(ui_.Configuration, &QAction::triggered, this, [this] { openDialogConfig(); });
}

FileCommands &Form1::fileCommands()
{
    return fileCommands(*messenger_, *fileDialog_);
}

// Call this for each command instead of keeping the reference. Callers may pass a messenger and a
// dialog that live on their stack, as saveWork and loadGivenFile do, and the session's commands
// hold these until the next call replaces them.
FileCommands &Form1::fileCommands(Messenger &messenger, FileDialog &dialog)
{
    // The work's file follows the history (an undo can bring an older one back).
    currentFiles.buffer = history->filePath();
    FileCommands &commands = session_->files();
    commands.useSeams(messenger, dialog);
    commands.setLocations(fileLocations.get());
    commands.setCurrentFiles(&currentFiles);
    commands.setCompanion(audioTrackController.get());
    return commands;
}

void Form1::openDialogConfig()
{
    // A dialog that is still loaded is only brought forward, so there is one at a time.
    if (dialogConfig && dialogConfig->isLoaded()) {
        dialogConfig->raise();
        return;
    }
    // Destroys the old dialog before the new one is built; assignment alone would construct the
    // new one while the old still existed.
    dialogConfig.reset();
    dialogConfig = std::make_unique<DialogConfig>(decl_.config, *configDialogHost, *history, this);
    dialogConfig->show();
}

void Form1::useSettings(SettingsFile &file)
{
    setProgramSettings(&file.settings());
    rememberFileLocations(&file.settings());
    // The zero timer delays the message until the event loop runs, so it does not hold up the
    // caller. The text is captured by value and does not depend on the settings file by then; if
    // the window is destroyed first, the call is dropped.
    if (file.usesDefaults())
        QTimer::singleShot(0, this,
                           [this, problem = file.problem()] { inform(programTitle(), problem); });
}

} // namespace seq
