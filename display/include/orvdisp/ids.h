/* Resource ids of the display module's language module OrvXDisp.NLS, shared by its resource
   script and the code. Directives only: the resource compiler reads this file too. The commands
   the main program shares with documents (tools, the main tool bar's document commands, save,
   help) keep their names from the program's header. */
#ifndef ORVDISP_IDS_H
#define ORVDISP_IDS_H

#include "orv/ids.h"

/* The document frame: its accelerator table and its system-menu template. */
#define ID_DOCUMENT 3

/* Document commands (the document frame's system submenu). */
#define IDM_DOC_APPLY 1    /* apply a pending selection, paste, text or polygon */
#define IDM_DOC_CANCEL 2   /* cancel the running operation or the pending tool action */
#define IDM_DOC_SETTINGS 104
#define IDM_DOC_FILE 190   /* submenus */
#define IDM_DOC_EDIT 200
#define IDM_DOC_VIEW 300
#define IDM_DOC_IMAGE 400
#define IDM_DOC_FILTERS 470
#define IDM_DOC_ROTATE 510
#define IDM_DOC_CONVERT 530
#define IDM_DOC_TOOLS 1800
#define IDM_CUT 210
#define IDM_PASTE 230
#define IDM_UNDO 260
#define IDM_ZOOM_50 311
#define IDM_ZOOM_25 312
#define IDM_ZOOM_100 313
#define IDM_ZOOM_200 314
#define IDM_ZOOM_400 315
#define IDM_ZOOM_800 316
#define IDM_ZOOM_1600 317
#define IDM_FITFRAME IDM_LAYOUT /* 340 */
#define IDM_HUE 450
#define IDM_INVERT 460
#define IDM_FILTER_BLUR 471
#define IDM_FILTER_SMOOTHEN 472
#define IDM_FILTER_SHARPEN 473
#define IDM_FILTER_EMBOSS 474
#define IDM_FILTER_MOSAIC 475
#define IDM_FILTER_MEDIAN 476
#define IDM_FILTER_EDGE 477
#define IDM_FILTER_NOISE 478
#define IDM_FILTER_DIFFUSE 479
#define IDM_ROTATE90 511
#define IDM_ROTATE270 512
#define IDM_ROTATE180 513
#define IDM_TO_BW 520
#define IDM_TO_GRAY16 531
#define IDM_TO_GRAY256 532
#define IDM_TO_COLORS16 541
#define IDM_TO_COLORS256 542
#define IDM_TO_TRUECOLOR 543
#define IDM_DOC_TOOLOPTIONS 4960

/* Dialog templates of the operations (run before the operation of their row). */
#define IDD_ROTATE 4100
#define IDD_IMAGEINFO 4200
#define IDD_PRINT 4300
#define IDD_HALFTONE 4340
#define IDD_RESIZE 4500
#define IDD_CONVERT256 4600
#define IDD_FILTER_MOSAIC 4900
#define IDD_FILTER_MEDIAN 4901
#define IDD_FILTER_EDGE 4902
#define IDD_FILTER_EMBOSS 4903
#define IDD_FILTER_SHARPEN 4904
#define IDD_FILTER_SMOOTHEN 4905
#define IDD_FILTER_BLUR 4906
#define IDD_FILTER_DIFFUSE 4907
#define IDD_FILTER_NOISE 4908

/* Items of the operation dialogs. */
#define IDC_ROT_LEFT 4101     /* counter-clockwise */
#define IDC_ROT_RIGHT 4102    /* clockwise */
#define IDC_ROT_90 4103
#define IDC_ROT_180 4104
#define IDC_ROT_FREE 4105
#define IDC_ROT_ANGLE 4106
#define IDC_ROT_PREVIEW 4107
#define IDC_INFO_TITLE 4201
#define IDC_INFO_FORMAT 4202
#define IDC_INFO_COMPRESSION 4203
#define IDC_INFO_BW 4204
#define IDC_INFO_GRAY 4205
#define IDC_INFO_PALETTE 4206
#define IDC_INFO_TRUECOLOR 4207
#define IDC_INFO_COLORSLABEL 4208
#define IDC_INFO_GRAYSLABEL 4209
#define IDC_INFO_COLORS 4210
#define IDC_INFO_DATASIZE 4211
#define IDC_INFO_BITS 4212
#define IDC_INFO_WIDTH 4213
#define IDC_INFO_HEIGHT 4214
#define IDC_INFO_SIZEUNIT 4215
#define IDC_INFO_SIZENAMES 4216  /* ","-separated, hidden */
#define IDC_INFO_XRES 4217
#define IDC_INFO_YRES 4218
#define IDC_INFO_RESUNIT 4219
#define IDC_INFO_RESNAMES 4220
#define IDC_RSZ_ASPECT 4501
#define IDC_RSZ_SMOOTH 4502
#define IDC_RSZ_W_PERCENT 4503
#define IDC_RSZ_W_CM 4504
#define IDC_RSZ_W_CM100 4505
#define IDC_RSZ_W_IN 4506
#define IDC_RSZ_W_IN100 4507
#define IDC_RSZ_W_PX 4508
#define IDC_RSZ_H_PERCENT 4509
#define IDC_RSZ_H_CM 4510
#define IDC_RSZ_H_CM100 4511
#define IDC_RSZ_H_IN 4512
#define IDC_RSZ_H_IN100 4513
#define IDC_RSZ_H_PX 4514
#define IDC_RSZ_PREVIEW 4515
#define IDC_RSZ_SEPARATOR1 4516  /* the national decimal separator between whole and hundredths */
#define IDC_RSZ_SEPARATOR2 4517
#define IDC_RSZ_SEPARATOR3 4518
#define IDC_RSZ_SEPARATOR4 4519
#define IDC_C256_CUBE884 4601
#define IDC_C256_CUBE666 4602
#define IDC_C256_OPTIMISED 4603
#define IDC_C256_DIFFUSE 4604
#define IDC_C256_ORDERED 4605
#define IDC_C256_KEEP 4606
#define IDC_FLT_DIRECTIONS 4910  /* the emboss direction bar, and its template */
#define IDC_FLT_DIRECTION0 4911  /* 4911 + direction, 0-7 clockwise from the top left */
#define IDC_FLT_DIRECTION1 4912
#define IDC_FLT_DIRECTION2 4913
#define IDC_FLT_DIRECTION3 4914
#define IDC_FLT_DIRECTION4 4915
#define IDC_FLT_DIRECTION5 4916
#define IDC_FLT_DIRECTION6 4917
#define IDC_FLT_DIRECTION7 4918
#define IDC_FLT_CENTRE 4919      /* the bar's middle, a picture only */
#define IDC_FLT_MODE1 4920
#define IDC_FLT_MODE2 4921
#define IDC_FLT_MODE0 4922
#define IDC_FLT_PERCENT 4923
#define IDC_FLT_DEPTH 4924
#define IDC_FLT_AMOUNT 4925
#define IDC_FLT_SIZE 4926
/* The image resolution dialog: the items of the program's resolution dialog (IDC_RES_*), and the
   image's size at the resolution chosen. */
#define IDC_IRES_HEIGHT 5408
#define IDC_IRES_PREVIEW 5409
#define IDC_IRES_SIZENAMES 5410
#define IDC_IRES_SIZEUNIT 5411
#define IDC_IRES_WIDTH 5412
/* Pictures of the direction bar. */
#define IDB_DIRECTION0 4931      /* 4931 + direction */
#define IDB_DIRECTION1 4932
#define IDB_DIRECTION2 4933
#define IDB_DIRECTION3 4934
#define IDB_DIRECTION4 4935
#define IDB_DIRECTION5 4936
#define IDB_DIRECTION6 4937
#define IDB_DIRECTION7 4938
#define IDB_DIRECTION_CENTRE 4939

/* Strings: undo texts ("%s" in IDS_UNDO_FORMAT names the step). */
#define IDS_UNDO_FORMAT 9000
#define IDS_UNDO_UNDO 9001
#define IDS_UNDO_REPLACED 9002
#define IDS_UNDO_PASTE 9003
/* Progress captions and undo texts of the operations: 9004-9049 (see the operation table). */
#define IDS_OP_PRINT 9004
#define IDS_OP_GRAY 9010
#define IDS_UNDO_GRAY 9011
#define IDS_OP_BW 9012
#define IDS_UNDO_BW 9013
#define IDS_OP_COLORS 9014
#define IDS_UNDO_COLORS 9015
#define IDS_OP_TRUECOLOR 9016
#define IDS_UNDO_TRUECOLOR 9017
#define IDS_OP_RESIZE 9018
#define IDS_UNDO_RESIZE 9019
#define IDS_OP_ROTATE 9020
#define IDS_UNDO_ROTATE 9021
#define IDS_OP_INVERT 9022
#define IDS_UNDO_INVERT 9023
#define IDS_OP_MIRROR 9024
#define IDS_UNDO_MIRROR 9025
#define IDS_OP_CLEAR 9026
#define IDS_UNDO_CLEAR 9027
#define IDS_OP_MOSAIC 9028
#define IDS_UNDO_MOSAIC 9029
#define IDS_OP_MEDIAN 9030
#define IDS_UNDO_MEDIAN 9031
#define IDS_OP_EDGE 9032
#define IDS_UNDO_EDGE 9033
#define IDS_OP_EMBOSS 9034
#define IDS_UNDO_EMBOSS 9035
#define IDS_OP_SHARPEN 9036
#define IDS_UNDO_SHARPEN 9037
#define IDS_OP_BLUR 9038
#define IDS_UNDO_BLUR 9039
#define IDS_OP_SMOOTHEN 9040
#define IDS_UNDO_SMOOTHEN 9041
#define IDS_OP_BRIGHTNESS 9042
#define IDS_UNDO_BRIGHTNESS 9043
#define IDS_OP_HUE 9044
#define IDS_UNDO_HUE 9045
#define IDS_OP_DIFFUSE 9046
#define IDS_UNDO_DIFFUSE 9047
#define IDS_OP_NOISE 9048
#define IDS_UNDO_NOISE 9049
/* Undo texts of the tools. */
#define IDS_UNDO_BRUSH 9080
#define IDS_UNDO_PEN 9081
#define IDS_UNDO_LINE 9082
#define IDS_UNDO_AIRBRUSH 9083
#define IDS_UNDO_ERASER 9084
#define IDS_UNDO_SMUDGE 9085
#define IDS_UNDO_BRIGHTEN 9086
#define IDS_UNDO_CONTRAST 9087
#define IDS_UNDO_COLORSWAP 9088
#define IDS_UNDO_CLONE 9089
#define IDS_UNDO_FILL 9090
#define IDS_UNDO_TEXT 9092
/* The untitled title format: one "%d", the result begins with "- ". */
#define IDS_UNTITLED 9099

/* Frame icons by colour model (pointers). */
#define IDP_FRAME_BW 70
#define IDP_FRAME_GRAY 71
#define IDP_FRAME_PALETTE 72
#define IDP_FRAME_TRUECOLOR 73
/* Tool pointers have the ids of the tool commands (IDM_TOOL_*). */

/* Help panels of the document. */
#define IDH_DOCUMENT 4001
#define IDH_SUBTABLE_DOCUMENT 6

/* Colour-adjust dialogs: each dialog's id is also its first slider's. */
#define IDD_BRIGHTNESS 4700
#define IDC_ADJ_BRIGHTNESS 4700
#define IDC_ADJ_CONTRAST 4701
#define IDC_ADJ_BRIGHTNESSTEXT 4702
#define IDC_ADJ_CONTRASTTEXT 4703
#define IDD_HUE 4750
#define IDC_ADJ_HUE 4750
#define IDC_ADJ_SATURATION 4751
#define IDC_ADJ_HUETEXT 4752
#define IDC_ADJ_SATURATIONTEXT 4753
#define IDC_ADJ_PREVIEW 1009
#define IDC_ADJ_LABEL 0xFFFF
#define IDH_BRIGHTNESS 4700
#define IDH_HUE 4750

#endif
