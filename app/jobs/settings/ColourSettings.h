#pragma once

#include "JobRecipe.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace tintor
{

// The colour settings of one field of one head: solid or halftone (and the solid field it relates
// to), the filter at which its density is taken, its reference, its pre-alarm and alarm tolerances
// and its comment. A halftone field shows its reference and tolerances as tone values (dot area in
// %). Nothing reaches the job before Ok.
class ColourSettings : public QObject
{
    Q_OBJECT
public:
    static constexpr int MessageTolerances = 98;
    static constexpr int MessageOwnSolid = 196;
    static constexpr int DensityEntries = 300; // "2.99" down to "0.00"
    static constexpr int ToneEntries = 99; // "1%" to "99%"

    struct Wave {
        const char *name;
        int code;
    };
    static const std::array<Wave, 10> Waves;
    // The list entry of a filter code; a code not in the list takes the entry of the nearest
    // wavelength ("Black" excluded, the earlier entry on equal distance).
    static int WaveIndexFor(int code);
    // Wavelength in nm of a spectral filter code (535 for 14, 625 for 23).
    static int Wavelength(int code);

    explicit ColourSettings(JobRecipe &job, QObject *parent = nullptr);

    // Configuration at the moment of use.
    int headCount = 1;
    std::function<bool()> recording; // the console records a run
    // Language messages for the settings line (133, 15, 24, 2).
    std::function<QString(int)> message;
    // "New" locks the patch type and the choice of the solid field for as long as the job stands
    // on the console; opening the recipe editor ("Start", "Back") frees them again.
    void SetPatchTypeLocked(bool locked);
    bool patchTypeLocked() const { return locked_; }

    // Loads field f of head h (1 <= f <= the head's field count); false leaves the previous field.
    bool LoadField(int h, int f);
    bool loaded() const { return head_ > 0; }
    int head() const { return head_; }
    int field() const { return field_; }

    // Shown state.
    bool halftone() const { return halftone_; }
    bool toneMode() const { return tone_; }
    bool patchTypeEnabled() const { return !locked_ && halftone_; }
    bool selectEnabled() const { return !locked_; }
    bool waveEnabled() const { return !job_.cmyk; }
    int solidField() const { return solid_; }
    int waveIndex() const { return wave_; }
    QStringList referenceEntries() const;
    int referenceIndex() const { return refIndex_; }
    QStringList prealarmEntries() const;
    QStringList alarmEntries() const;
    int prealarmIndex() const { return preIndex_; }
    int alarmIndex() const { return alarmIndex_; }
    QString comment() const { return comment_; }
    QString currentText() const { return current_; }
    // Captions of reference, warning and alarm: messages 275 to 277 (solid) or 278 to 280.
    std::array<int, 3> captions() const;
    bool waitingForSolid() const { return waiting_; }

    // The operator's choices.
    void ChoosePatchType(bool halftone);
    void ChooseMode(bool tone); // "%" for a solid field stays "Density" (message 196)
    void ChooseWave(int index);
    void ChooseReference(int index);
    void ChoosePrealarm(int index);
    void ChooseAlarm(int index);
    void SetComment(const QString &text) { comment_ = text; }
    // "Select": starts or ends the waiting for the click on the solid field (only ends it while
    // locked).
    void ToggleWaitingForSolid();
    // A click on field a of head h while waiting for the solid field.
    void SolidFieldClicked(int h, int a);

    // OK: 0 when stored, else the refusal's message (98: nothing stored; 196: stored, but the
    // field stays solid).
    int Ok();
    // Cancel: the field as stored.
    void Cancel() { LoadField(head_, field_); }

    // Density x 100 of the field's reference at a filter code (its stored reference when it has
    // one), and for a halftone field the reference and current tone values.
    struct Density {
        int density = -1; // -1: none
        int referenceTone = 0; // 0: none
        int currentTone = 0;
    };
    Density DensityAt(int code) const;

signals:
    void changed();
    // A field's settings were stored (its picture is redrawn).
    void fieldStored(int head, int field);
    void settingsLine(const QString &text);
    void refused(int message);

private:
    void buildLists(bool refreshReference);
    int solidDensity() const;
    int toneTolerance(int reference, int tolerance, int referenceTone, int low, int high) const;
    QString messageText(int nr, const char *fallback) const;

    JobRecipe &job_;
    int head_ = 0;
    int field_ = 0;
    bool halftone_ = false;
    bool tone_ = false;
    int solid_ = 0;
    int wave_ = 3;
    int refIndex_ = 299;
    int preIndex_ = 0;
    int alarmIndex_ = 0;
    int S_ = 0; // the solid field's density x 100
    QString comment_;
    QString current_;
    bool waiting_ = false;
    bool locked_ = false;
};

} // namespace tintor
