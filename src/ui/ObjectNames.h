/*
 * Gives windows, menus and controls the strings they carry as objectName, so that the code which
 * creates a widget and the code which looks it up meet on one constant. Each inline const QString
 * is one object for the whole program, filled during static initialisation from literal data
 * without a heap copy. The outer namespace holds names reached as names::X; logs, fw and curve
 * hold sets that reuse short names such as Button1 or Chart1, or that serve an editor shown in
 * more than one place. Qt compares object names exactly, case included, and does not require them
 * to be unique, so a lookup has to start from the window that owns the control.
 */
#pragma once

#include <QString>

// The objectNames of the windows, menus and menu items: each spelled here once, so the
// window registry, the menus, the tests, --show and --run share one name and a typo does not compile.
namespace ventrak::names {

// Windows, in the order they are created at start-up.
inline const QString fmMainForm = QStringLiteral("fmMainForm");
// In this outer namespace an identifier and its string are spelled alike, except for the constants
// ending in Prefix. That lets a name read in a test or a --show argument be searched for here as
// it stands. Changing only the string still compiles, but any place that has the old text written
// out, such as a script, stops matching.
inline const QString fmNastr = QStringLiteral("fmNastr");
inline const QString fmProshivka = QStringLiteral("fmProshivka");
inline const QString fmAcp = QStringLiteral("fmAcp");
inline const QString fmFlagss = QStringLiteral("fmFlagss");
inline const QString fmServiseZap = QStringLiteral("fmServiseZap");
inline const QString fmExplorer = QStringLiteral("fmExplorer");
inline const QString fmKerZminn = QStringLiteral("fmKerZminn");
inline const QString fmKerOnOff = QStringLiteral("fmKerOnOff");
// The spelling is the value: fmEror, fmErrorrP and fmGBOError are three different windows with
// three different spellings of the word. Evening them out would change the strings that --show and
// the tests look for.
inline const QString fmEror = QStringLiteral("fmEror");
inline const QString fmKalibrDBDZ = QStringLiteral("fmKalibrDBDZ");
inline const QString fmErrorrP = QStringLiteral("fmErrorrP");
inline const QString fmLogExplorer = QStringLiteral("fmLogExplorer");
inline const QString fmEditGrafik2D = QStringLiteral("fmEditGrafik2D");
inline const QString fmEditParam = QStringLiteral("fmEditParam");
inline const QString fmGBOKomplekt = QStringLiteral("fmGBOKomplekt");
inline const QString fmGBOEditGrafik = QStringLiteral("fmGBOEditGrafik");
inline const QString fmGBODiagn = QStringLiteral("fmGBODiagn");
inline const QString fmGBOParam = QStringLiteral("fmGBOParam");
inline const QString fmGBOKerForce1 = QStringLiteral("fmGBOKerForce1");
// Differs from fmKerOnOff only by the letters GBO in the middle. The two are separate windows, so
// compare whole names: a test for the ending "KerOnOff" would accept both.
inline const QString fmGBOKerOnOff = QStringLiteral("fmGBOKerOnOff");
inline const QString fmGBOEditKoef = QStringLiteral("fmGBOEditKoef");
inline const QString fmGBOError = QStringLiteral("fmGBOError");
inline const QString fmAuto = QStringLiteral("fmAuto");
inline const QString fmLogExport = QStringLiteral("fmLogExport");
// The diagnostic report dialog and its controls.
inline const QString fmReport = QStringLiteral("fmReport");
inline const QString fmReportPreview = QStringLiteral("fmReportPreview");
inline const QString edRegistration = QStringLiteral("edRegistration");
inline const QString edVin = QStringLiteral("edVin");
inline const QString edMileage = QStringLiteral("edMileage");
inline const QString mmConclusion = QStringLiteral("mmConclusion");
inline const QString seChartMinutes = QStringLiteral("seChartMinutes");
inline const QString rbChartsVisit = QStringLiteral("rbChartsVisit");
inline const QString rbChartsLog = QStringLiteral("rbChartsLog");
inline const QString edChartLog = QStringLiteral("edChartLog");
inline const QString btPreview = QStringLiteral("btPreview");
inline const QString btSavePdf = QStringLiteral("btSavePdf");
inline const QString btNewVisit = QStringLiteral("btNewVisit");
inline const QString lbReportSummary = QStringLiteral("lbReportSummary");
inline const QString lbReportSaved = QStringLiteral("lbReportSaved");
// The report's section of the settings dialog.
inline const QString edWorkshop = QStringLiteral("edWorkshop");
inline const QString edTechnician = QStringLiteral("edTechnician");

// Menus of the main window.
inline const QString mnMikas = QStringLiteral("mnMikas");
// Menus begin with mn and their items with mmn, so no menu can share a name with an item that
// keeps to its prefix: mnKer is a menu, mmnKerAbs an item.
inline const QString mnGaz = QStringLiteral("mnGaz");
inline const QString mnDiagn = QStringLiteral("mnDiagn");
inline const QString mnKer = QStringLiteral("mnKer");
inline const QString mnKerMikas = QStringLiteral("mnKerMikas");
inline const QString mnKerGaz = QStringLiteral("mnKerGaz");
inline const QString mnTools = QStringLiteral("mnTools");

// Menu items, in menu order.
inline const QString mmnStartMikas = QStringLiteral("mmnStartMikas");
inline const QString mmnStopMikas = QStringLiteral("mmnStopMikas");
// The numbers in the four mmnBlok names are part of the text, not an index. They run 76, 103, 113,
// 114, so a loop that counts up cannot build them; code that handles all four has to list the
// constants.
inline const QString mmnBlok76 = QStringLiteral("mmnBlok76");
inline const QString mmnBlok103 = QStringLiteral("mmnBlok103");
inline const QString mmnBlok113 = QStringLiteral("mmnBlok113");
inline const QString mmnBlok114 = QStringLiteral("mmnBlok114");
inline const QString mmnDiagnSmaleM = QStringLiteral("mmnDiagnSmaleM");
inline const QString mmnDiagnBigM = QStringLiteral("mmnDiagnBigM");
inline const QString mmnLogM = QStringLiteral("mmnLogM");
inline const QString mmnLogMG = QStringLiteral("mmnLogMG");
inline const QString mmnLogMT = QStringLiteral("mmnLogMT");
inline const QString mmnStartGaz = QStringLiteral("mmnStartGaz");
inline const QString mmnStopGaz = QStringLiteral("mmnStopGaz");
inline const QString mmnDiagnSmaleG = QStringLiteral("mmnDiagnSmaleG");
inline const QString mmnDiagnBigG = QStringLiteral("mmnDiagnBigG");
inline const QString mmnLogG = QStringLiteral("mmnLogG");
// A second item beside mmnLogMG, told apart only by the final 1. With one name for both, a search
// by name that returns a single object would reach one of the two and leave the other out of
// reach.
inline const QString mmnLogMG1 = QStringLiteral("mmnLogMG1");
inline const QString mmnLogGT = QStringLiteral("mmnLogGT");
inline const QString mmnErorM = QStringLiteral("mmnErorM");
inline const QString mmnErorMP = QStringLiteral("mmnErorMP");
inline const QString mmnFlags = QStringLiteral("mmnFlags");
inline const QString mmnAcpM = QStringLiteral("mmnAcpM");
inline const QString mmnServiceM = QStringLiteral("mmnServiceM");
inline const QString mmnPasport = QStringLiteral("mmnPasport");
inline const QString mmnKomplektM = QStringLiteral("mmnKomplektM");
inline const QString mmnMalGrafM = QStringLiteral("mmnMalGrafM");
inline const QString mmnWinDiagG = QStringLiteral("mmnWinDiagG");
inline const QString mmnErorG = QStringLiteral("mmnErorG");
// A window's name cannot in general be made from an item's by putting fm in place of mmn. It works
// for mmnLogExplorer and fmLogExplorer, but here the item has DPDZ where the window fmKalibrDBDZ
// has DBDZ. Code that leads from one to the other needs both constants.
inline const QString mmnKalibrDPDZ = QStringLiteral("mmnKalibrDPDZ");
inline const QString mmnFreqXX = QStringLiteral("mmnFreqXX");
inline const QString mmnG0XX = QStringLiteral("mmnG0XX");
inline const QString mmnG0B = QStringLiteral("mmnG0B");
inline const QString mmnRkKZ = QStringLiteral("mmnRkKZ");
inline const QString mmnRkGt = QStringLiteral("mmnRkGt");
inline const QString mmnRkRXX = QStringLiteral("mmnRkRXX");
inline const QString mmnRkAdsorb = QStringLiteral("mmnRkAdsorb");
inline const QString mmnRkGhek = QStringLiteral("mmnRkGhek");
inline const QString mmnRkBenz = QStringLiteral("mmnRkBenz");
inline const QString mmnRkKond = QStringLiteral("mmnRkKond");
inline const QString mmnRkPidfrDros = QStringLiteral("mmnRkPidfrDros");
inline const QString mmnRkFB1 = QStringLiteral("mmnRkFB1");
inline const QString mmnRkFB2 = QStringLiteral("mmnRkFB2");
inline const QString mmnRkFB3 = QStringLiteral("mmnRkFB3");
inline const QString mmnRkFB4 = QStringLiteral("mmnRkFB4");
inline const QString mmnRkKz1 = QStringLiteral("mmnRkKz1");
inline const QString mmnRkKz2 = QStringLiteral("mmnRkKz2");
inline const QString mmnClearTabAdapt = QStringLiteral("mmnClearTabAdapt");
inline const QString mmnKomlG = QStringLiteral("mmnKomlG");
inline const QString mmnParamG = QStringLiteral("mmnParamG");
// The four mmnKerFors names differ only in the last digit, but no prefix constant exists for them,
// unlike CheckBoxPrefix and its kind below. They say Fors where the window name fmGBOKerForce1
// says Force, so a text search for one spelling misses the other.
inline const QString mmnKerFors1 = QStringLiteral("mmnKerFors1");
inline const QString mmnKerFors2 = QStringLiteral("mmnKerFors2");
inline const QString mmnKerFors3 = QStringLiteral("mmnKerFors3");
inline const QString mmnKerFors4 = QStringLiteral("mmnKerFors4");
inline const QString mmnKerGazKl = QStringLiteral("mmnKerGazKl");
inline const QString mmnKerPgazD = QStringLiteral("mmnKerPgazD");
inline const QString mmnKerAbs = QStringLiteral("mmnKerAbs");
inline const QString mmnKerTgaz = QStringLiteral("mmnKerTgaz");
inline const QString mmnKerFreq = QStringLiteral("mmnKerFreq");
inline const QString mmnGrafPgazD = QStringLiteral("mmnGrafPgazD");
inline const QString mmnGrafPgazA = QStringLiteral("mmnGrafPgazA");
inline const QString mmnGrafPgazAs = QStringLiteral("mmnGrafPgazAs");
inline const QString mmnGrafFreq = QStringLiteral("mmnGrafFreq");
inline const QString mmnGrafTgaz = QStringLiteral("mmnGrafTgaz");
inline const QString mmnGrafPause = QStringLiteral("mmnGrafPause");
inline const QString mmnGrafShim = QStringLiteral("mmnGrafShim");
inline const QString mmnGrafPerTgaz = QStringLiteral("mmnGrafPerTgaz");
inline const QString mmnGrafTarTgaz = QStringLiteral("mmnGrafTarTgaz");
inline const QString mmnGrafTarTred = QStringLiteral("mmnGrafTarTred");
inline const QString mmnLogExplorer = QStringLiteral("mmnLogExplorer");
// The one item in this list without the mmn prefix. Code that picks out menu items by testing for
// "mmn" would pass it over, so it has to be named explicitly.
inline const QString N69 = QStringLiteral("N69");
inline const QString mmnChipExplorer = QStringLiteral("mmnChipExplorer");
inline const QString mmnChipLoader = QStringLiteral("mmnChipLoader");
inline const QString mmnProperty = QStringLiteral("mmnProperty");
inline const QString mmnExit = QStringLiteral("mmnExit");
inline const QString mmnSnapshot = QStringLiteral("mmnSnapshot");
inline const QString mmnReport = QStringLiteral("mmnReport");
inline const QString mmnLogReport = QStringLiteral("mmnLogReport");


// Controls of the gas controller's settings and control windows.
inline const QString spStatus = QStringLiteral("spStatus");
inline const QString lbStatus = QStringLiteral("lbStatus");
inline const QString lbRange = QStringLiteral("lbRange");
inline const QString PageControl1 = QStringLiteral("PageControl1");
// A stem, not a complete object name: the caller appends the number. Counting starts at 0 here but
// at 1 for SpeedButtonPrefix and UpDownPrefix, so a loop index i gives CheckBoxPrefix +
// QString::number(i) for boxes, but needs i + 1 for the other two.
inline const QString CheckBoxPrefix = QStringLiteral("CheckBox"); // CheckBox0, CheckBox1, ...
inline const QString SpeedButtonPrefix = QStringLiteral("SpeedButton"); // SpeedButton1 ... SpeedButton4
// The same text as SpeedButtonPrefix followed by 1. The two are independent literals, so a change
// to the stem must be repeated here, or a button named through one will not be found through the
// other.
inline const QString SpeedButton1 = QStringLiteral("SpeedButton1");
inline const QString GroupBox1 = QStringLiteral("GroupBox1");
inline const QString GroupBox2 = QStringLiteral("GroupBox2");
inline const QString rbBenz = QStringLiteral("rbBenz");
inline const QString rbGaz = QStringLiteral("rbGaz");
// logs has a Button1 of its own with the same text. They are still two distinct variables: a file
// with using-directives for both names and names::logs cannot write plain Button1, because the
// compiler finds two candidates and rejects the use as ambiguous. Qualify it, as in logs::Button1.
inline const QString Button1 = QStringLiteral("Button1");
inline const QString EditForce1Pr = QStringLiteral("EditForce1Pr");
// Equal to UpDownPrefix followed by 1, the first of the four names that stem covers. Keep the two
// literals in step.
inline const QString UpDown1 = QStringLiteral("UpDown1");
inline const QString UpDownPrefix = QStringLiteral("UpDown"); // UpDown1 ... UpDown4
// Equal to CheckBoxPrefix followed by 1. As that numbering starts at 0, this is the second box of
// a numbered row, not the first.
inline const QString CheckBox1 = QStringLiteral("CheckBox1");
inline const QString BitBtn1 = QStringLiteral("BitBtn1");
inline const QString BitBtn2 = QStringLiteral("BitBtn2");
inline const QString BitBtn3 = QStringLiteral("BitBtn3");
inline const QString BitBtn5 = QStringLiteral("BitBtn5");
inline const QString BitBtn6 = QStringLiteral("BitBtn6");
inline const QString edKoef = QStringLiteral("edKoef");
inline const QString RadioGroup1 = QStringLiteral("RadioGroup1");
inline const QString cbOnOff = QStringLiteral("cbOnOff");
inline const QString stP = QStringLiteral("stP");
inline const QString stT = QStringLiteral("stT");
inline const QString stKlav = QStringLiteral("stKlav");
inline const QString stUlambda = QStringLiteral("stUlambda");

// Controls of the gas map editor.
inline const QString Chart1 = QStringLiteral("Chart1");
// Label1 and Panel1, like Chart1 above, appear again in fw with the same text for the firmware
// windows. A search from the application's top level could return either control; one that starts
// at the map editor's window stays within that editor.
inline const QString Label1 = QStringLiteral("Label1");
inline const QString Panel1 = QStringLiteral("Panel1");
inline const QString BitBtn4 = QStringLiteral("BitBtn4");
// The same text as SpeedButtonPrefix followed by 2, which names a button in the settings and
// control windows. Only the window the search starts from tells the two apart.
inline const QString SpeedButton2 = QStringLiteral("SpeedButton2");
// Lies outside the 1 to 4 that SpeedButtonPrefix is meant for, so a loop over that range does not
// reach it.
inline const QString SpeedButton5 = QStringLiteral("SpeedButton5");
inline const QString cbRound = QStringLiteral("cbRound");
inline const QString RzNumericEdit1 = QStringLiteral("RzNumericEdit1");
inline const QString sbAuto = QStringLiteral("sbAuto");
inline const QString sbMass = QStringLiteral("sbMass");
inline const QString cbOnLine = QStringLiteral("cbOnLine");
inline const QString cbMarker = QStringLiteral("cbMarker");
inline const QString tbXXX = QStringLiteral("tbXXX");
// Starts with br, while rbAlam on the next line starts with rb. The case of the letters varies as
// well: rbAlam has Alam, edAutoALAM has ALAM. Since names are compared exactly, none of these can
// be derived from another.
inline const QString brKLZ = QStringLiteral("brKLZ");
inline const QString rbAlam = QStringLiteral("rbAlam");
inline const QString edAutoKLZ = QStringLiteral("edAutoKLZ");
inline const QString edAutoALAM = QStringLiteral("edAutoALAM");
inline const QString edAutoStep = QStringLiteral("edAutoStep");
inline const QString edAutoTch = QStringLiteral("edAutoTch");
inline const QString edAutoFreq = QStringLiteral("edAutoFreq");
inline const QString gasControlReleasedBox = QStringLiteral("gasControlReleasedBox");

// The main window's notice bar: what it has to tell about the settings file
// and the description tables, and its close button.
inline const QString pnNotice = QStringLiteral("pnNotice");
inline const QString lbNotice = QStringLiteral("lbNotice");
inline const QString btnNoticeClose = QStringLiteral("btnNoticeClose");

// The main window's indicator row, right of "Мітка": what the last press of
// "Мітка" did, and which logs are being written.
inline const QString lbMarkerNote = QStringLiteral("lbMarkerNote");
inline const QString lbLogsOn = QStringLiteral("lbLogsOn");

// Controls of the log explorer and its export dialog.
namespace logs {
// BtnOpen and BtnSave exist in fw too, with the same text. Code that works with both the log
// explorer and the firmware editor has to write logs:: or fw:: in front.
inline const QString BtnOpen = QStringLiteral("BtnOpen");
inline const QString BtnSave = QStringLiteral("BtnSave");
inline const QString BtnFirstRecord = QStringLiteral("BtnFirstRecord");
inline const QString BtnSkipBackward = QStringLiteral("BtnSkipBackward");
inline const QString BtnRewind = QStringLiteral("BtnRewind");
inline const QString BtnMoveLeft = QStringLiteral("BtnMoveLeft");
inline const QString BtnPlay = QStringLiteral("BtnPlay");
inline const QString BtnPause = QStringLiteral("BtnPause");
inline const QString BtnMoveRight = QStringLiteral("BtnMoveRight");
inline const QString BtnFastForward = QStringLiteral("BtnFastForward");
inline const QString BtnSkipForward = QStringLiteral("BtnSkipForward");
inline const QString BtnLastRecord = QStringLiteral("BtnLastRecord");
inline const QString Edit1 = QStringLiteral("Edit1");
inline const QString Edit2 = QStringLiteral("Edit2");
// Hides names::CheckBox1 for code inside this namespace. The text is the same, so picking the
// wrong one of the two goes unnoticed until one of the strings is changed.
inline const QString CheckBox1 = QStringLiteral("CheckBox1");
inline const QString cbMashtab = QStringLiteral("cbMashtab");
inline const QString StringGrid1 = QStringLiteral("StringGrid1");
inline const QString Splitter1 = QStringLiteral("Splitter1");
inline const QString ScrollBar1 = QStringLiteral("ScrollBar1");
inline const QString StatusBar1 = QStringLiteral("StatusBar1");
inline const QString PopupMenu1 = QStringLiteral("PopupMenu1");
inline const QString pbAll = QStringLiteral("pbAll");
inline const QString pbProcess = QStringLiteral("pbProcess");
// Starts with a small b, unlike BtnPlay and the other Btn names above it. Both forms occur in this
// namespace, and a lookup for "BtnStopExport" would find nothing.
inline const QString btnStopExport = QStringLiteral("btnStopExport");
// Search row, match strip, second log.
inline const QString edSearch = QStringLiteral("edSearch");
inline const QString BtnPrevMatch = QStringLiteral("BtnPrevMatch");
inline const QString BtnNextMatch = QStringLiteral("BtnNextMatch");
inline const QString lbMatches = QStringLiteral("lbMatches");
inline const QString pbSearch = QStringLiteral("pbSearch");
inline const QString btnStopSearch = QStringLiteral("btnStopSearch");
inline const QString MatchStrip = QStringLiteral("MatchStrip");
inline const QString BtnCompare = QStringLiteral("BtnCompare");
inline const QString BtnCloseCompare = QStringLiteral("BtnCloseCompare");
inline const QString cbTogether = QStringLiteral("cbTogether");
inline const QString ScrollBar2 = QStringLiteral("ScrollBar2");
inline const QString lbCompare = QStringLiteral("lbCompare");
// The analysis button, its menu, and the scatter and histogram window.
inline const QString BtnAnalysis = QStringLiteral("BtnAnalysis");
inline const QString miScatter = QStringLiteral("miScatter");
inline const QString miHistogram = QStringLiteral("miHistogram");
// A window whose name stands in logs rather than in the start-up list at the top, so it is reached
// as names::logs::fmLogScatter. Code that goes through the outer fm names alone does not meet it.
inline const QString fmLogScatter = QStringLiteral("fmLogScatter");
inline const QString tabAnalysis = QStringLiteral("tabAnalysis");
inline const QString cbScatterX = QStringLiteral("cbScatterX");
inline const QString cbScatterY = QStringLiteral("cbScatterY");
inline const QString cbScatterColour = QStringLiteral("cbScatterColour");
inline const QString cbHistogram = QStringLiteral("cbHistogram");
inline const QString edBins = QStringLiteral("edBins");
inline const QString edWhere = QStringLiteral("edWhere");
inline const QString edFirst = QStringLiteral("edFirst");
inline const QString edLast = QStringLiteral("edLast");
inline const QString btnWholeLog = QStringLiteral("btnWholeLog");
inline const QString btnExportRange = QStringLiteral("btnExportRange");
inline const QString btnBuild = QStringLiteral("btnBuild");
inline const QString btnCancelAnalysis = QStringLiteral("btnCancelAnalysis");
inline const QString pbAnalysis = QStringLiteral("pbAnalysis");
inline const QString lbAnalysis = QStringLiteral("lbAnalysis");
inline const QString chScatter = QStringLiteral("chScatter");
inline const QString chHistogram = QStringLiteral("chHistogram");
// Chart k (1..5), its inversion box and the pop-up items N<k>1 (blue), N<k>2 (red).
inline QString chart(int k) { return QStringLiteral("Chart%1").arg(k); }
// Takes the same k as chart(), so one number leads to both the chart and its box: k = 2 gives
// "Chart2" and "cbInv2". The range is not checked; k = 6 simply gives "cbInv6", and the caller has
// to stay within 1 to 5.
inline QString cbInv(int k) { return QStringLiteral("cbInv%1").arg(k); }
// Each arg() fills the lowest-numbered marker still left, so the chart number goes in first and
// the colour digit second: k = 3 with red gives "N3%2", then "N32"; without red it gives "N31".
// Swapping the two calls would give "N23", which is an item of chart 2. A one-digit k keeps the
// result readable as chart digit plus colour digit.
inline QString chartItem(int k, bool red) { return QStringLiteral("N%1%2").arg(k).arg(red ? 2 : 1); }
// Export dialog.
inline const QString rgExport = QStringLiteral("rgExport");
inline const QString edBegin = QStringLiteral("edBegin");
inline const QString edEnd = QStringLiteral("edEnd");
// Button1 here has the same text as names::Button1, while Button2 exists only in this namespace.
// Inside logs the plain name means this one.
inline const QString Button1 = QStringLiteral("Button1");
inline const QString Button2 = QStringLiteral("Button2");
} // namespace logs

// Controls of the firmware editor, its type dialog, the value dialog and the
// table editor.
namespace fw {
// Firmware type dialog.
inline const QString RadioButton1 = QStringLiteral("RadioButton1");
// RadioButton1 to RadioButton3 are written out one by one, with no stem and no helper function, so
// a fourth button would need its own constant here.
inline const QString RadioButton2 = QStringLiteral("RadioButton2");
inline const QString RadioButton3 = QStringLiteral("RadioButton3");
inline const QString RadioGroup1 = QStringLiteral("RadioGroup1");
// BitBtn1 and BitBtn2 repeat names used by the gas controller's windows, and RadioGroup1 above
// does too. The fw qualifier separates the variables, but at run time only the parent window
// separates the widgets.
inline const QString BitBtn1 = QStringLiteral("BitBtn1");
inline const QString BitBtn2 = QStringLiteral("BitBtn2");
// Editor: menus, tool bar, tree, list and its pop-up menu.
inline const QString N6 = QStringLiteral("N6");
inline const QString N18 = QStringLiteral("N18");
inline const QString N4 = QStringLiteral("N4");
inline const QString N13 = QStringLiteral("N13");
// The same text as logs::chartItem(1, false), the blue item of the first log chart. In the
// firmware editor the digits do not encode a chart and a colour, so chartItem() must not be used
// to build the N names here.
inline const QString N11 = QStringLiteral("N11");
inline const QString N2 = QStringLiteral("N2");
inline const QString N8 = QStringLiteral("N8");
inline const QString N20 = QStringLiteral("N20");
inline const QString pmSave = QStringLiteral("pmSave");
inline const QString pmMergeFile = QStringLiteral("pmMergeFile");
inline const QString pmMerge = QStringLiteral("pmMerge");
// mmnUndo and mmnRedo carry the mmn prefix but belong to the firmware editor's own menus. A search
// of the main window's items by that prefix should not count on finding them.
inline const QString mmnUndo = QStringLiteral("mmnUndo");
inline const QString mmnRedo = QStringLiteral("mmnRedo");
inline const QString BtnOpen = QStringLiteral("BtnOpen");
inline const QString BtnSave = QStringLiteral("BtnSave");
inline const QString BtnExecute = QStringLiteral("BtnExecute");
inline const QString lbPro = QStringLiteral("lbPro");
inline const QString RzTreeView1 = QStringLiteral("RzTreeView1");
inline const QString RzListView1 = QStringLiteral("RzListView1");
inline const QString lvChanged = QStringLiteral("lvChanged");
// Value dialog.
inline const QString Label1 = QStringLiteral("Label1");
inline const QString Label2 = QStringLiteral("Label2");
inline const QString EditParamName = QStringLiteral("EditParamName");
inline const QString cbBit = QStringLiteral("cbBit");
inline const QString EditNum = QStringLiteral("EditNum");
// SpeedButton1 and SpeedButton2 of the value dialog have the same text as the outer constants.
// SpeedButtonPrefix would also produce them, but its range of 1 to 4 describes other windows.
inline const QString SpeedButton1 = QStringLiteral("SpeedButton1");
inline const QString SpeedButton2 = QStringLiteral("SpeedButton2");
inline const QString cbOnLine = QStringLiteral("cbOnLine");
// Table editor.
inline const QString Chart1 = QStringLiteral("Chart1");
inline const QString Panel1 = QStringLiteral("Panel1");
// Written with a capital L, while cbIzoline on the next line has a small one. The label and the
// box therefore cannot share a stem.
inline const QString lbIzoLine = QStringLiteral("lbIzoLine");
inline const QString cbIzoline = QStringLiteral("cbIzoline");
inline const QString cb3D = QStringLiteral("cb3D");
inline const QString edVal = QStringLiteral("edVal");
inline const QString btnPlus = QStringLiteral("btnPlus");
inline const QString btnMinus = QStringLiteral("btnMinus");
inline const QString btnMnogn = QStringLiteral("btnMnogn");
inline const QString btnDil = QStringLiteral("btnDil");
inline const QString btnGet = QStringLiteral("btnGet");
inline const QString tbStart = QStringLiteral("tbStart");
inline const QString tbEnd = QStringLiteral("tbEnd");
// Equal in text to CheckBoxPrefix followed by 2, although it is a single control of the table
// editor and not part of a numbered row.
inline const QString CheckBox2 = QStringLiteral("CheckBox2");
inline const QString sgHeat = QStringLiteral("sgHeat");
} // namespace fw

// The curve editor shared by the map editor and the table editor.
namespace curve {
// Here the string differs from the identifier: the namespace already says curve in code, but at
// run time the string has to say it alone. The editor sits inside windows with controls of their
// own, and the added Curve or Cell keeps its children apart from them. Search for the string,
// "lbCurveReadout", when tracing a name seen in a running program.
inline const QString lbReadout = QStringLiteral("lbCurveReadout");
inline const QString sgPoints = QStringLiteral("sgCurvePoints");
// The text is "lbCurveNotice", whereas names::lbNotice, the main window's label, is "lbNotice".
// Confusing the two constants compiles but looks for the other label.
inline const QString lbNotice = QStringLiteral("lbCurveNotice");
// From here on the strings contain Cell instead of Curve, so a search of child names for "Curve"
// finds the readout, the point grid and the notice, but not the operand field or its buttons.
inline const QString edOperand = QStringLiteral("edCellOperand");
inline const QString btnSet = QStringLiteral("btnCellSet");
inline const QString btnAdd = QStringLiteral("btnCellAdd");
inline const QString btnMultiply = QStringLiteral("btnCellMultiply");
inline const QString btnInterpolate = QStringLiteral("btnCellInterpolate");
inline const QString btnSmooth = QStringLiteral("btnCellSmooth");
} // namespace curve

} // namespace ventrak::names
