#pragma once

#include "RegistryStore.h"

#include <QString>
#include <optional>

namespace tintor
{

// Typed access to the catalogue of the program key (Software\Ferovan\Tintor) and the edit-field
// key. Reads never fail: a missing value, or one whose text is not what the setting expects,
// reads as the setting's default. Writes use the setting's storage form (text in a binary value
// unless noted) and return the store's result.
//
// Flags hold "1" for on and "0" for off. Inverted flags (Showstripes, Prtevents, Prtalarms,
// Prtsettings, Prtshow) are offered as the positive question ("stripes shown", "events printed").
class Settings
{
public:
    explicit Settings(RegistryStore &store);

    // --- Generic access to the program key -------------------------------------------------
    // Text of a value ("" when missing). DWORD values give their decimal text.
    QString text(const QString &name) const;
    bool contains(const QString &name) const;
    // Whole number (text or DWORD); `fallback` when missing or not a whole number.
    int number(const QString &name, int fallback = 0) const;
    std::optional<int> storedNumber(const QString &name) const;
    // Flag: "1" is on, anything else off; `fallback` when missing.
    bool flag(const QString &name, bool fallback = false) const;
    RegWriteResult setText(const QString &name, const QString &text); // code 4
    RegWriteResult setSzText(const QString &name, const QString &text); // code 1 (REG_SZ)
    RegWriteResult setNumber(const QString &name, int number); // code 4, decimal text
    RegWriteResult setFlag(const QString &name, bool on); // code 4, "1"/"0"
    RegWriteResult setTrueFalse(const QString &name, bool on); // code 4, "True"/"False"
    bool trueFalse(const QString &name) const; // "True" (or "1") is on

    // --- Program registration ----------------------------------------------------------------
    QString prgDir() const { return text(QStringLiteral("PrgDir")); }
    QString version() const { return text(QStringLiteral("Version")); }

    // --- Heads, colours, press -------------------------------------------------------------
    // Mkcount: number of heads 1 to 4. storedMkcount() is empty when the value is missing or
    // outside 1..4 (the first-start configuration then runs); mkcount() gives 2 in that case.
    std::optional<int> storedMkcount() const;
    int mkcount() const { return storedMkcount().value_or(2); }
    RegWriteResult setMkcount(int heads) { return setNumber(QStringLiteral("Mkcount"), heads); }
    // Vcount: list position plus 1 of the colour count (entries "4", "6", "8", "10"); default 3.
    int vcount() const;
    int colourCount() const; // 4, 6, 8 or 10; 8 when missing or out of range
    // The stored Vcount as it is (default 3): the console reads 5 to 8 too (12 to 18 colour units).
    int storedVcount() const { return number(QStringLiteral("Vcount"), 3); }
    RegWriteResult setVcount(int positionPlusOne)
    {
        return setNumber(QStringLiteral("Vcount"), positionPlusOne);
    }
    int presstype() const { return number(QStringLiteral("Presstype"), 0); } // 0 Cylinder, 1 Linear
    RegWriteResult setPresstype(int type) { return setNumber(QStringLiteral("Presstype"), type); }
    int direction() const { return number(QStringLiteral("Direction"), 0); } // 0 Left-Right, 1 Right-Left
    RegWriteResult setDirection(int d) { return setNumber(QStringLiteral("Direction"), d); }
    // Language: 1 English, 2 Deutsch, 4 Francais, 5 Italiano, 6 Espanol; anything else is 1.
    int language() const;
    RegWriteResult setLanguage(int language) { return setNumber(QStringLiteral("Language"), language); }
    // Waverange: 0, 10, 20, 30, 40 or 50 nm; anything else is 10.
    int waverange() const;
    RegWriteResult setWaverange(int nm) { return setNumber(QStringLiteral("Waverange"), nm); }

    // --- Console and screens -----------------------------------------------------------------
    int updatetimer(); // 150 ms, written back when absent
    RegWriteResult setUpdatetimer(int ms) { return setNumber(QStringLiteral("Updatetimer"), ms); }
    int maxmemo(); // 100000, written back when absent
    RegWriteResult setMaxmemo(int lines) { return setNumber(QStringLiteral("Maxmemo"), lines); }
    int minlength() const { return number(QStringLiteral("Minlength"), 20); }
    RegWriteResult setMinlength(int px) { return setNumber(QStringLiteral("Minlength"), px); }
    int keybsize() const; // 100 when missing or outside 50..100
    RegWriteResult setKeybsize(int percent) { return setNumber(QStringLiteral("Keybsize"), percent); }
    int unit() const { return number(QStringLiteral("Unit"), 0); } // 0 mm, 1 inch
    RegWriteResult setUnit(int u) { return setNumber(QStringLiteral("Unit"), u); }
    int diffUnit() const { return number(QStringLiteral("DiffUnit"), 0); } // 0 Density*100, 1 Density
    RegWriteResult setDiffUnit(int u) { return setNumber(QStringLiteral("DiffUnit"), u); }
    bool warning() const { return flag(QStringLiteral("Warning")); }
    RegWriteResult setWarning(bool on) { return setFlag(QStringLiteral("Warning"), on); }
    bool upper() const { return flag(QStringLiteral("Upper")); }
    RegWriteResult setUpper(bool on) { return setFlag(QStringLiteral("Upper"), on); }
    bool touchscreen() const { return flag(QStringLiteral("Touchscreen")); }
    RegWriteResult setTouchscreen(bool on) { return setFlag(QStringLiteral("Touchscreen"), on); }
    // Showstripes is inverted: "1" hides the strip view button.
    bool stripesShown() const { return text(QStringLiteral("Showstripes")) != QLatin1String("1"); }
    RegWriteResult setStripesShown(bool shown) { return setFlag(QStringLiteral("Showstripes"), !shown); }
    bool showextra() const { return flag(QStringLiteral("Showextra")); }
    RegWriteResult setShowextra(bool on) { return setFlag(QStringLiteral("Showextra"), on); }
    bool showdeltaE() const { return flag(QStringLiteral("ShowdeltaE")); }
    RegWriteResult setShowdeltaE(bool on) { return setFlag(QStringLiteral("ShowdeltaE"), on); }
    bool densonly() const { return flag(QStringLiteral("Densonly"), true); }
    RegWriteResult setDensonly(bool on) { return setFlag(QStringLiteral("Densonly"), on); }
    int absolute() const { return number(QStringLiteral("Absolute"), 0); }
    RegWriteResult setAbsolute(int v) { return setNumber(QStringLiteral("Absolute"), v); }
    bool reflection() const { return flag(QStringLiteral("Reflection")); }
    RegWriteResult setReflection(bool on) { return setFlag(QStringLiteral("Reflection"), on); }

    // --- Press output ------------------------------------------------------------------------
    enum class PressChannel { Serial = 0, Ethernet = 1, Opc = 2 };
    PressChannel printCon() const; // "0" serial, "1" Ethernet, anything else OPC
    RegWriteResult setPrintCon(PressChannel c) { return setNumber(QStringLiteral("PrintCon"), int(c)); }
    int sysport() const { return number(QStringLiteral("Sysport"), 2); } // list position, "COM 3"
    RegWriteResult setSysport(int position) { return setNumber(QStringLiteral("Sysport"), position); }
    int sysbaud() const { return number(QStringLiteral("Sysbaud"), 2); } // list position, 19200
    RegWriteResult setSysbaud(int position) { return setNumber(QStringLiteral("Sysbaud"), position); }
    bool system() const { return flag(QStringLiteral("System")); }
    RegWriteResult setSystem(bool on) { return setFlag(QStringLiteral("System"), on); }
    int checksolid() const { return number(QStringLiteral("Checksolid"), 0); } // 0 All Patches, 1 Ink
    RegWriteResult setChecksolid(int v) { return setNumber(QStringLiteral("Checksolid"), v); }
    bool checkanilox() const { return trueFalse(QStringLiteral("Checkanilox")); }
    RegWriteResult setCheckanilox(bool on) { return setTrueFalse(QStringLiteral("Checkanilox"), on); }
    bool checkcylinder() const { return trueFalse(QStringLiteral("Checkcylinder")); }
    RegWriteResult setCheckcylinder(bool on) { return setTrueFalse(QStringLiteral("Checkcylinder"), on); }
    bool checkvisc() const { return trueFalse(QStringLiteral("Checkvisc")); }
    RegWriteResult setCheckvisc(bool on) { return setTrueFalse(QStringLiteral("Checkvisc"), on); }

    // --- Program behaviour -------------------------------------------------------------------
    bool shutdown() const { return flag(QStringLiteral("Shutdown")); }
    RegWriteResult setShutdown(bool on) { return setFlag(QStringLiteral("Shutdown"), on); }
    bool startprgfile() const { return flag(QStringLiteral("Startprgfile")); }
    RegWriteResult setStartprgfile(bool on) { return setFlag(QStringLiteral("Startprgfile"), on); }
    int jobselection() const { return number(QStringLiteral("Jobselection"), 0); } // 0 All, 1 Selected
    RegWriteResult setJobselection(int v) { return setNumber(QStringLiteral("Jobselection"), v); }
    int jobdate() const { return number(QStringLiteral("jobdate"), 0); }
    RegWriteResult setJobdate(int v) { return setNumber(QStringLiteral("jobdate"), v); }
    QString user() const { return text(QStringLiteral("user")); }
    RegWriteResult setUser(const QString &name) { return setText(QStringLiteral("user"), name); }

    // --- Reports -----------------------------------------------------------------------------
    // Inverted flags: "1" leaves the table out / prints without preview.
    bool eventsPrinted() const { return text(QStringLiteral("Prtevents")) != QLatin1String("1"); }
    RegWriteResult setEventsPrinted(bool on) { return setFlag(QStringLiteral("Prtevents"), !on); }
    bool alarmsPrinted() const { return text(QStringLiteral("Prtalarms")) != QLatin1String("1"); }
    RegWriteResult setAlarmsPrinted(bool on) { return setFlag(QStringLiteral("Prtalarms"), !on); }
    bool settingsPrinted() const { return text(QStringLiteral("Prtsettings")) != QLatin1String("1"); }
    RegWriteResult setSettingsPrinted(bool on) { return setFlag(QStringLiteral("Prtsettings"), !on); }
    bool previewShown() const { return text(QStringLiteral("Prtshow")) != QLatin1String("1"); }
    RegWriteResult setPreviewShown(bool on) { return setFlag(QStringLiteral("Prtshow"), !on); }
    // Noreport: "1" disables printed reports (text or REG_SZ).
    bool noreport() const { return number(QStringLiteral("Noreport"), 0) == 1; }
    // The first-start configuration writes Noreport as REG_SZ.
    RegWriteResult setNoreport(bool disabled)
    {
        return setSzText(QStringLiteral("Noreport"), disabled ? QStringLiteral("1") : QStringLiteral("0"));
    }
    QString company() const { return text(QStringLiteral("Company")); }
    RegWriteResult setCompany(const QString &path) { return setSzText(QStringLiteral("Company"), path); }
    QString imglogo() const { return text(QStringLiteral("Imglogo")); }
    RegWriteResult setImglogo(const QString &path) { return setSzText(QStringLiteral("Imglogo"), path); }

    // --- Lamp and heads ----------------------------------------------------------------------
    bool lampOn() const { return flag(QStringLiteral("LampON")); }
    RegWriteResult setLampOn(bool on) { return setFlag(QStringLiteral("LampON"), on); }
    bool lampSoundOn() const { return flag(QStringLiteral("LampSoundON")); }
    RegWriteResult setLampSoundOn(bool on) { return setFlag(QStringLiteral("LampSoundON"), on); }
    bool checkHeads() const { return flag(QStringLiteral("CheckHeads")); }
    RegWriteResult setCheckHeads(bool on) { return setFlag(QStringLiteral("CheckHeads"), on); }
    QString mktimer() const; // "500" when missing
    RegWriteResult setMktimer(const QString &t) { return setText(QStringLiteral("Mktimer"), t); }

    // --- Screen pages ------------------------------------------------------------------------
    int pagecontrol() const { return number(QStringLiteral("Pagecontrol"), 0); }
    RegWriteResult setPagecontrol(int p) { return setNumber(QStringLiteral("Pagecontrol"), p); }
    int pcCustomer() const { return number(QStringLiteral("PcCustomer"), 0); }
    RegWriteResult setPcCustomer(int p) { return setNumber(QStringLiteral("PcCustomer"), p); }
    int pcControl() const { return number(QStringLiteral("PcControl"), 0); }
    RegWriteResult setPcControl(int p) { return setNumber(QStringLiteral("PcControl"), p); }
    int logpagecontrol() const { return number(QStringLiteral("logpagecontrol"), 0); }
    RegWriteResult setLogpagecontrol(int p) { return setNumber(QStringLiteral("logpagecontrol"), p); }
    int servicepageindex() const { return number(QStringLiteral("servicepageindex"), 0); }
    RegWriteResult setServicepageindex(int p) { return setNumber(QStringLiteral("servicepageindex"), p); }

    // --- Folders (stored with their trailing separator) --------------------------------------
    // The stored text ("" when missing) and the effective folder with the default beside the
    // program ("Data/", "Meas/", "Strip/").
    QString nexodata() const { return text(QStringLiteral("Nexodata")); }
    QString dataFolder() const;
    RegWriteResult setNexodata(const QString &folder) { return setText(QStringLiteral("Nexodata"), folder); }
    QString nexomeas() const { return text(QStringLiteral("Nexomeas")); }
    QString measFolder() const;
    RegWriteResult setNexomeas(const QString &folder) { return setText(QStringLiteral("Nexomeas"), folder); }
    QString nexostrip() const { return text(QStringLiteral("Nexostrip")); }
    QString stripFolder() const;
    RegWriteResult setNexostrip(const QString &folder)
    {
        return setText(QStringLiteral("Nexostrip"), folder);
    }
    QString nexosim() const { return text(QStringLiteral("Nexosim")); } // simulation database file
    RegWriteResult setNexosim(const QString &file) { return setText(QStringLiteral("Nexosim"), file); }

    // --- Simulation and recipe screen choices ------------------------------------------------
    QString simulation() const { return text(QStringLiteral("Simulation")); }
    RegWriteResult setSimulation(const QString &v) { return setText(QStringLiteral("Simulation"), v); }
    QString simsave() const { return text(QStringLiteral("Simsave")); }
    RegWriteResult setSimsave(const QString &v) { return setText(QStringLiteral("Simsave"), v); }
    QString simulationspeed() const { return text(QStringLiteral("Simulationspeed")); }
    RegWriteResult setSimulationspeed(const QString &v)
    {
        return setText(QStringLiteral("Simulationspeed"), v);
    }
    QString cmyk() const { return text(QStringLiteral("Cmyk")); }
    RegWriteResult setCmyk(const QString &v) { return setText(QStringLiteral("Cmyk"), v); }
    QString eLengthUnit() const { return text(QStringLiteral("eLengthUnit")); }
    RegWriteResult setELengthUnit(const QString &v) { return setText(QStringLiteral("eLengthUnit"), v); }
    QString paper() const { return text(QStringLiteral("Paper")); }
    RegWriteResult setPaper(const QString &v) { return setText(QStringLiteral("Paper"), v); }

    // --- Platform settings -------------------------------------------------------------------
    // Password of the data tables (a seven-letter lower-case word; default "ferovan").
    QString tablePassword() const;
    RegWriteResult setTablePassword(const QString &p) { return setText(QStringLiteral("TablePassword"), p); }

    // --- Edit-field key ----------------------------------------------------------------------
    // Stored text of a registry-backed edit field ("" when missing).
    QString editField(const QString &controlName) const;
    // Stored text, or the control's catalogue default when the stored text is empty.
    QString editFieldOrDefault(const QString &controlName) const;
    // Whole number of an edit field: its stored text, else the catalogue default (0 without one).
    int editFieldNumber(const QString &controlName) const;
    RegWriteResult setEditField(const QString &controlName, const QString &text);
    // Catalogue default of an edit field ("" for fields without one).
    static QString editFieldDefault(const QString &controlName);

    RegistryStore &store() const { return store_; }

private:
    QVariant readProgram(const QString &name) const;
    int numberWrittenBack(const QString &name, int fallback);

    RegistryStore &store_;
};

} // namespace tintor
