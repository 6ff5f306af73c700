#include "ui/Form1.h"

#include <QAction>
#include <QLabel>

namespace seq {

namespace {

class Form1FilesView : public FilesView {
public:
    explicit Form1FilesView(Form1 &form)
        : form_(form)
    {
    }

    void ConfigRefresh() override { form_.ConfigRefresh(); }
    void showClearAll() override
    {
        form_.LabelSeq->setText(sequenceLabelText(0));
        form_.LabelStep->setText(stepLabelCleared());
    }
    void setSequenceCaption(const QString &caption) override { form_.LabelSeq->setText(caption); }
    void showOffsetReport(const OffsetReport &report) override { form_.showOffsetReport(report); }

private:
    Form1 &form_;
};

class Form1ConfigDialogHost : public ConfigDialogHost {
public:
    explicit Form1ConfigDialogHost(Form1 &form)
        : form_(form)
    {
    }

    void setEditingEnabled(bool enabled) override { form_.setEditingEnabled(enabled); }
    void setChannelCaption(int channel, const QString &caption) override
    {
        form_.LabelChannels[channel]->setText(caption);
        form_.CWSlide1[channel]->setCaption(caption);
    }
    int sliderValue(int channel) const override { return form_.CWSlide1[channel]->value(); }
    void setSliderValue(int channel, int value) override
    {
        form_.CWSlide1[channel]->setValue(value);
    }
    void setSliderAxisMaximum(int channel, int maximum) override
    {
        form_.CWSlide1[channel]->setAxisMaximum(maximum);
    }
    void setSliderAxisMinimum(int channel, int minimum) override
    {
        form_.CWSlide1[channel]->setAxisMinimum(minimum);
    }
    void ConfigRefresh() override { form_.ConfigRefresh(); }

private:
    Form1 &form_;
};

} // namespace

void Form1::setupFiles()
{
    filesView = std::make_unique<Form1FilesView>(*this);
    configDialogHost = std::make_unique<Form1ConfigDialogHost>(*this);

    connect(SaveBuffer, &QAction::triggered, this, [this] { fileCommands().saveBuffer(); });
    connect(LoadBuffer, &QAction::triggered, this, [this] { fileCommands().loadBuffer(); });
    connect(SaveConfig, &QAction::triggered, this, [this] { fileCommands().saveConfig(); });
    connect(LoadConfig, &QAction::triggered, this, [this] { fileCommands().loadConfig(); });
    connect(Configuration, &QAction::triggered, this, [this] { openDialogConfig(); });
}

FileCommands Form1::fileCommands()
{
    return FileCommands(decl.store, decl.edit, decl.config, decl.counters, stepList_, *filesView,
                        messenger(), fileDialog());
}

void Form1::openDialogConfig()
{
    if (dialogConfig && dialogConfig->isLoaded()) {
        dialogConfig->raise();
        return;
    }
    dialogConfig.reset();
    dialogConfig = std::make_unique<DialogConfig>(decl.config, *configDialogHost, this);
    dialogConfig->show();
}

} // namespace seq
