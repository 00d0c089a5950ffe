/* Ids of the dialog, message box and file dialog test templates (dlg_fixtures.rc) and of their
   items, shared by the script and the tests. */
#ifndef DLG_FIXTURES_H
#define DLG_FIXTURES_H

#define IDD_NAV 100
#define IDD_BADCLASS 101
#define IDD_OPENCUSTOM 102
#define IDD_SHORTDATA 103
#define IDD_MNEMONIC 104

/* IDD_NAV */
#define IDC_NAV_ROOT 7
#define IDC_NAV_LABEL 10
#define IDC_NAV_NAME 11
#define IDC_NAV_ONE 21
#define IDC_NAV_TWO 22
#define IDC_NAV_THREE 23
#define IDC_NAV_CHECK 30
#define IDC_NAV_APP 40
#define IDC_NAV_APPLY 50

/* IDD_BADCLASS */
#define IDC_BAD_UNKNOWN 5

/* IDD_OPENCUSTOM */
#define IDC_OPEN_FORMATS 5100

/* IDD_SHORTDATA: control data that claims more than the template holds */
#define IDC_SHORT_BUTTON 10
#define IDC_SHORT_ENTRY 11
#define IDC_SHORT_SCROLL 12
#define IDC_SHORT_SLIDER 13
#define IDC_SHORT_SPIN 14
#define IDC_SHORT_VALUESET 15
#define IDC_SHORT_FRAME 16
#define IDC_SHORT_ONEBYTE 17
#define IDC_WHOLE_ENTRY 20

/* IDD_MNEMONIC: items with mnemonics */
#define IDC_MN_LABEL 10
#define IDC_MN_NAME 11
#define IDC_MN_LEFT 21
#define IDC_MN_RIGHT 22
#define IDC_MN_BOLD 30
#define IDC_MN_BORDER 31
#define IDC_MN_HIDDEN 32
#define IDC_MN_APPLY 50

#endif
