/* Resource ids of the gallery program, shared by gallery.rc and gallery.cpp. */
#ifndef GALLERY_IDS_H
#define GALLERY_IDS_H

#define ID_MAIN 1 /* the frame's resources: its menu */
#define ID_TOOLS 2
#define IDM_FILE 10
#define IDM_CONTROLS 101
#define IDM_EXIT 102

#define IDD_GALLERY 200
#define IDC_NAME_LABEL 201
#define IDC_NAME 202
#define IDC_CHOICE 203
#define IDC_ONE 204
#define IDC_TWO 205
#define IDC_CHECKED 206
#define IDC_LIST 207
#define IDC_COMBO 208
#define IDC_SPIN 209
#define IDC_SLIDER 210
#define IDC_VALUESET 211
#define IDC_NOTEBOOK 212

#endif
