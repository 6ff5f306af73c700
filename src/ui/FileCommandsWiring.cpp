// The four file commands and the configuration dialog of the file menus.

#include "ui/FileMenuPresenter.h"

#include "controllers/AudioTrackController.h"
#include "history/EditHistory.h"
#include "session/WorkSession.h"
#include "ui/CaptionPresenter.h"
#include "ui/DialogConfig.h"
#include "ui/Form1.h"

#include <QAction>
#include <QLabel>

namespace seq {

namespace {

// Lets the file commands update the window without knowing it: the form refreshes the
// configuration and reports offsets, the caption presenter shows the sequence's name. Both are
// held by reference and must outlive this object.
class Form1FilesView : public FilesView {
public:
    Form1FilesView(Form1 &form, CaptionPresenter &captions)
        : form_(form)
        , captions_(captions)
    {
    }

    void ConfigRefresh() override { form_.ConfigRefresh(); }
    void showClearAll() override { captions_.showClearAll(); }
    void setSequenceCaption(const QString &caption) override { captions_.showSequence(caption); }
    void showOffsetReport(const OffsetReport &report) override { form_.showOffsetReport(report); }

private:
    Form1 &form_;
    CaptionPresenter &captions_;
};

// Gives the configuration dialog access to the main window's channel labels and sliders. A channel
// number is used directly as an array index, so callers must keep it within the number of
// channels.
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
        // The caption stands in two places, the label and the slider, and both must be set or they
        // would disagree.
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

// Returns the interface, so the class itself can stay private to this file.
std::unique_ptr<FilesView> makeFilesView(Form1 &window, CaptionPresenter &captions)
{
    return std::make_unique<Form1FilesView>(window, captions);
}

// The commands' and the dialog's part of the constructor.
void connectFileCommands(FileMenuPresenter &presenter, Form1Controls &ui, QObject *context,
                         const std::function<void()> &openDialogConfig)
{
    FileMenuPresenter *files = &presenter;
    // Each handler fetches the commands at the time of the click instead of keeping them, because
    // another command may have left them set to its own messenger and dialog.
    QObject::connect(ui.SaveBuffer, &QAction::triggered, context,
                     [files] { files->fileCommands().saveBuffer(); });
    QObject::connect(ui.LoadBuffer, &QAction::triggered, context,
                     [files] { files->fileCommands().loadBuffer(); });
    QObject::connect(ui.SaveConfig, &QAction::triggered, context,
                     [files] { files->fileCommands().saveConfig(); });
    QObject::connect(ui.LoadConfig, &QAction::triggered, context,
                     [files] { files->fileCommands().loadConfig(); });
    QObject::connect(ui.Configuration, &QAction::triggered, context, openDialogConfig);
}

std::unique_ptr<ConfigDialogHost> makeConfigDialogHost(Form1 &window, Form1Controls &controls)
{
    return std::make_unique<Form1ConfigDialogHost>(window, controls);
}

FileMenuPresenter::~FileMenuPresenter() = default;

FileCommands &FileMenuPresenter::fileCommands()
{
    return fileCommands(*messenger_, *fileDialog_);
}

// The session's FileCommands serves the menu, "Save" and the recent and dropped files alike, so
// each call sets it up afresh. The messenger and dialog may be locals of the caller, as in
// saveWork and loadGivenFile; run the command while they still exist, and come back here for the
// next one.
FileCommands &FileMenuPresenter::fileCommands(Messenger &messenger, FileDialog &dialog)
{
    // The work's file follows the history (an undo can bring an older one back).
    currentFiles_.buffer = history_.filePath();
    FileCommands &commands = session_.files();
    commands.useSeams(messenger, dialog);
    commands.setLocations(fileLocations_.get());
    commands.setCurrentFiles(&currentFiles_);
    commands.setCompanion(&audio_);
    return commands;
}

void FileMenuPresenter::openDialogConfig()
{
    // A dialog that is still loaded is brought forward, which keeps what was entered in it.
    if (dialogConfig_ && dialogConfig_->isLoaded()) {
        dialogConfig_->raise();
        return;
    }
    // Destroys the old dialog first. Assignment alone would construct the new one while the old
    // one still existed.
    dialogConfig_.reset();
    dialogConfig_ =
        std::make_unique<DialogConfig>(decl_.config, *configDialogHost_, history_, &form_);
    dialogConfig_->show();
}

// Replaces the locations the constructor created without settings. Commands fetched after this get
// the new object, since fileCommands passes its address each time, and the recent menu reads it
// when it next opens.
void FileMenuPresenter::rememberLocations(QSettings *settings)
{
    fileLocations_ = std::make_unique<FileLocations>(settings);
}

} // namespace seq
