/*
 * Moves the configuration into the dialog's boxes and back. load() fills the boxes and turns off
 * editing in the main window until unload(); typing and the two reset commands then change only
 * the boxes. OKButton() and CommandUpdate() both run store(), the one place that writes the
 * configuration, and it also brings the main window's captions, sliders and axes into line. Each
 * limit box has a degree box kChannels further on, which setDegrees() derives from the limit's
 * text.
 */
#include "controllers/ConfigDialogLogic.h"

#include "data/NumberBox.h"
#include "data/Position.h"
#include "data/SequenceData.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace seq {

namespace {

constexpr int kLimitLowest = -127;
constexpr int kLimitHighest = 127;
constexpr int kSaturation = 1 << 20; // beyond any limit, still exact as half units

QString number(int value)
{
    return QString::number(value);
}

} // namespace

ConfigDialogLogic::ConfigDialogLogic(Configuration &config, ConfigDialogView &view,
                                     ConfigDialogHost &host, WorkChanges &changes)
    : config_(config)
    , view_(view)
    , host_(host)
    , changes_(changes)
{
}

void ConfigDialogLogic::load()
{
    host_.setEditingEnabled(false);
    for (int i = 0; i < kChannels; ++i) {
        view_.setText(Box::ConstrainsUp, i, number(config_.ConstraintMax[i]));
        view_.setText(Box::ConstrainsDown, i, number(config_.ConstraintMin[i]));
        // setDegrees() reads the limit back from its box, so it has to come after the setText()
        // calls above.
        setDegrees(Box::ConstrainsUp, i);
        setDegrees(Box::ConstrainsDown, i);
        view_.setChannelCaptions(i, config_.ChannelLabel[i]);
        view_.setText(Box::Channels, i, config_.ChannelLabel[i]);
    }
    for (int n = 0; n < kSequences; ++n)
        view_.setText(Box::SeqName, n, config_.SequenceName[n]);
    view_.setText(Box::ChannelNum, 0, number(config_.ChannelCount));
}

void ConfigDialogLogic::unload()
{
    host_.setEditingEnabled(true);
}

bool ConfigDialogLogic::limitKeyPress(bool up, int index, int key)
{
    // Indexes from kChannels up are the degree boxes, which are derived and take no typing.
    if (index >= kChannels)
        return false; // a degree box
    if (key == kKeyEnter) {
        validateLimit(up ? Box::ConstrainsUp : Box::ConstrainsDown, index);
        return true;
    }
    return isNumberBoxKey(key);
}

void ConfigDialogLogic::limitLostFocus(bool up, int index)
{
    if (index < kChannels)
        validateLimit(up ? Box::ConstrainsUp : Box::ConstrainsDown, index);
}

bool ConfigDialogLogic::channelNumKeyPress(int key)
{
    if (key == kKeyEnter) {
        validateChannelNum();
        return true;
    }
    return isNumberBoxKey(key);
}

void ConfigDialogLogic::OKButton()
{
    // The scope opens before store(), so that everything store() alters falls within the one
    // change named "Configuration".
    const ChangeScope change(changes_, configurationChange());
    store();
}

void ConfigDialogLogic::CommandUpdate()
{
    const ChangeScope change(changes_, configurationChange());
    store();
}

const QString &ConfigDialogLogic::configurationChange()
{
    // Held in a static because a reference is returned; the text is translated on the first call
    // and kept from then on.
    static const QString text = QCoreApplication::translate("ConfigDialogLogic", "Configuration");
    return text;
}

void ConfigDialogLogic::CommandResetConfig()
{
    // Only the boxes go back to the full range; the configuration and the sliders follow when
    // store() runs.
    for (int i = 0; i < kChannels; ++i) {
        view_.setText(Box::ConstrainsUp, i, number(kLimitHighest));
        view_.setText(Box::ConstrainsDown, i, number(kLimitLowest));
        setDegrees(Box::ConstrainsUp, i);
        setDegrees(Box::ConstrainsDown, i);
    }
}

void ConfigDialogLogic::CommandResetLabel()
{
    for (int i = 0; i < kChannels; ++i)
        view_.setText(Box::Channels, i, defaultChannelLabel(i));
}

std::optional<int> ConfigDialogLogic::boxNumber(const QString &text)
{
    // The seq:: is needed: without it the name would find this member function and call itself.
    const std::optional<long long> value = seq::boxNumber(text);
    if (!value)
        return std::nullopt;
    // Narrowed only after the clamp, so a number too large for an int ends at kSaturation with its
    // sign kept, still plainly beyond every limit.
    return int(std::clamp<long long>(*value, -kSaturation, kSaturation));
}

QString ConfigDialogLogic::degreeText(const QString &limitText)
{
    // "127" gives 63.5, shown as "63,5" where the user's separator is a comma. Text without a
    // number counts as 0.
    QString text = halfUnitsText(boxNumber(limitText).value_or(0));
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text + degreeSuffix();
}

// Corrects the box in place: "200" becomes "127" and "-" becomes "0", while a number within the
// range stays as typed. The degrees come last, since they are worked out from the corrected text.
void ConfigDialogLogic::validateLimit(Box box, int index)
{
    const std::optional<int> value = boxNumber(view_.text(box, index));
    // A box without a number (empty, a lone minus) counts as empty.
    if (!value)
        view_.setText(box, index, QStringLiteral("0"));
    else if (*value < kLimitLowest)
        view_.setText(box, index, number(kLimitLowest));
    else if (*value > kLimitHighest)
        view_.setText(box, index, number(kLimitHighest));
    setDegrees(box, index);
}

void ConfigDialogLogic::validateChannelNum()
{
    const std::optional<int> value = boxNumber(view_.text(Box::ChannelNum, 0));
    if (!value || *value < 0)
        view_.setText(Box::ChannelNum, 0, QStringLiteral("0"));
    else if (*value > kChannels)
        view_.setText(Box::ChannelNum, 0, number(kChannels));
}

void ConfigDialogLogic::setDegrees(Box box, int index)
{
    view_.setText(box, index + kChannels, degreeText(view_.text(box, index)));
}

void ConfigDialogLogic::store()
{
    for (int i = 0; i < kChannels; ++i) {
        // A box may still hold a number that was never validated. boxNumber() can return up to
        // 1048576, more than 16 bits hold, hence the second clamp.
        config_.ConstraintMax[i] =
            clampToInt16(boxNumber(view_.text(Box::ConstrainsUp, i)).value_or(0));
        config_.ConstraintMin[i] =
            clampToInt16(boxNumber(view_.text(Box::ConstrainsDown, i)).value_or(0));

        config_.ChannelLabel[i] = view_.text(Box::Channels, i);
        host_.setChannelCaption(i, config_.ChannelLabel[i]);
        view_.setChannelCaptions(i, config_.ChannelLabel[i]);

        // The slider moves before its axis narrows, and by setSliderValue(), so the channel
        // follows through the usual value-change event. With a new maximum of 50, a slider at
        // kCentre + 80 goes to kCentre + 50 and the axis then ends there.
        const int highest = config_.ConstraintMax[i] + kCentre;
        if (host_.sliderValue(i) > highest)
            host_.setSliderValue(i, highest);
        host_.setSliderAxisMaximum(i, highest);

        const int lowest = config_.ConstraintMin[i] + kCentre;
        if (host_.sliderValue(i) < lowest)
            host_.setSliderValue(i, lowest);
        host_.setSliderAxisMinimum(i, lowest);
    }
    // The box is corrected only by Enter; whatever it holds is kept within
    // the channels the main window has.
    config_.ChannelCount = static_cast<std::int16_t>(
        std::clamp(boxNumber(view_.text(Box::ChannelNum, 0)).value_or(0), 0, kChannels));
    for (int n = 0; n < kSequences; ++n)
        config_.SequenceName[n] = view_.text(Box::SeqName, n);
    // Comes last, when the limits, labels, channel count and sequence names are all stored.
    host_.ConfigRefresh();
}

} // namespace seq
