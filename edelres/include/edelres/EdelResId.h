// Resource ids of the document tools' resource library (EdelRes).
//
// The library's resources are found by id along the resource chain, so the
// document core, the document management program and every standard module
// include this header.  The values are fixed: saved layouts, modules built
// separately and the framework's own ids depend on them.  Ids from 57344 up
// that the library also serves (standard commands, indicators, system
// command prompts) come from "afxres.h".
#ifndef EDELRES_EDELRESID_H
#define EDELRES_EDELRESID_H

// ---------------------------------------------------------------------------
// Menus, accelerators, tool bars, document string and tool bar images.
// ---------------------------------------------------------------------------
#define IDR_EDEL_LARGETOOLBAR       25000   // tool bar and image, 40 x 36
#define IDR_EDEL_MAINFRAME          25004   // main menu, accelerators, tool bar (34 x 27), image, document string
#define IDR_EDEL_MENUIMAGES         25074   // tool bar and image strip of the owner-drawn menus, 16 x 15

#define IDR_EDEL_LISTMENU           25005   // popup 0: file lists, popup 1: title lists
#define IDR_EDEL_ORGFILEMENU        25006   // original-file list
#define IDR_EDEL_DAILYLISTMENU      25023   // daily management folder page: file list
#define IDR_EDEL_DAILYTREEMENU      25044   // daily management folder page: tree (popups 0 and 1)
#define IDR_EDEL_DROPMENU           25045   // drop popup: move / copy / cancel
#define IDR_EDEL_CANDIDATEMENU      25047   // history and candidate list
#define IDR_EDEL_FORMTREEMENU       25062   // forms dialog: tree
#define IDR_EDEL_FORMLISTMENU       25063   // forms dialog: list
#define IDR_EDEL_BINDERTREEMENU     25132   // binder tree

// ---------------------------------------------------------------------------
// Commands (menu items, tool bar buttons, accelerators) and their prompts.
// ---------------------------------------------------------------------------
#define ID_EDEL_TITLE_ADD               32773
#define ID_EDEL_TITLE_DELETE            32774
#define ID_EDEL_FILE_ADD                32775
#define ID_EDEL_FILE_DELETE             32776
#define ID_EDEL_EXPLORER                32777
#define ID_EDEL_DRAWNAME_CHECK          32779
#define ID_EDEL_INPUT_CHECK             32780
#define ID_EDEL_DLVFILE_PROPERTY        32782
#define ID_EDEL_FILE_OPEN               32783
#define ID_EDEL_FILE_PROPERTY           32784
#define ID_EDEL_VIEW_MENUBAR            32785
#define ID_EDEL_VIEW_SHOWHIDE           32786
#define ID_EDEL_CSV_OUTPUT              32787
#define ID_EDEL_OPTION                  32788
#define ID_EDEL_GUIDE_CONSULT           32789
#define ID_EDEL_GUIDE_DELIVERY          32790
#define ID_EDEL_GUIDE_DOCUMENTS         32791
#define ID_EDEL_GUIDE_CAD               32792
#define ID_EDEL_GUIDE_PHOTO             32793
#define ID_EDEL_GUIDE_HANDBOOK          32794
#define ID_EDEL_WEBSITE                 32795
#define ID_EDEL_LIST_FILE_OPEN          32796
#define ID_EDEL_LIST_FILE_PROPERTY      32797
#define ID_EDEL_LIST_SEND_MAIL          32798
#define ID_EDEL_LIST_COPY_EXCEL         32799
#define ID_EDEL_LIST_COPY_CSV           32800
#define ID_EDEL_ORDER_FIX               32801
#define ID_EDEL_ORG_FILE_OPEN           32802
#define ID_EDEL_ORG_FILE_PROPERTY       32803
#define ID_EDEL_ORG_SEND_MAIL           32804
#define ID_EDEL_FILE_ORDER_FIX          32805
#define ID_EDEL_ORG_COPY_EXCEL          32806
#define ID_EDEL_ORG_COPY_CSV            32807
#define ID_EDEL_DAILY_COPY              32808
#define ID_EDEL_DAILY_PASTE             32809
#define ID_EDEL_DAILY_DELETE            32810
#define ID_EDEL_DAILY_RENAME            32811
#define ID_EDEL_DAILY_FILE_ADD          32812
#define ID_EDEL_DAILY_PROPERTY          32813
#define ID_EDEL_DAILY_SELECT_ALL        32814
#define ID_EDEL_DAILY_FOLDER_NEW        32815
#define ID_EDEL_DAILY_FOLDER_DELETE     32816
#define ID_EDEL_DAILY_FOLDER_RENAME     32817
#define ID_EDEL_DAILY_FOLDER_PROPERTY   32818
#define ID_EDEL_FOLDER_NEW              32819
#define ID_EDEL_FOLDER_DELETE           32820
#define ID_EDEL_FOLDER_RENAME           32821
#define ID_EDEL_FOLDER_PROPERTY         32822
#define ID_EDEL_DROP_MOVE               32823
#define ID_EDEL_DROP_COPY               32824
#define ID_EDEL_DROP_CANCEL             32825
#define ID_EDEL_NEW_FROM_FORM           32826
#define ID_EDEL_CANDIDATE_ADD           32827
#define ID_EDEL_CANDIDATE_DELETE        32828
#define ID_EDEL_FORM_COPY               32838
#define ID_EDEL_FORM_PASTE              32839
#define ID_EDEL_FORM_DELETE             32840
#define ID_EDEL_FORM_RENAME             32841
#define ID_EDEL_FORM_ADD                32842
#define ID_EDEL_FORM_PROPERTY           32843
#define ID_EDEL_FILE_CREATE             32844
#define ID_EDEL_VIEW_DAILYFOLDER        32845
#define ID_EDEL_DAILY_NEW               32863
#define ID_EDEL_DAILY_CREATE            32864
#define ID_EDEL_DAILY_NEW_FROM_FORM     32865
#define ID_EDEL_DAILY_FILE_CREATE       32866
#define ID_EDEL_MOVE_TOP                32868
#define ID_EDEL_MOVE_UP                 32869
#define ID_EDEL_MOVE_DOWN               32870
#define ID_EDEL_MOVE_BOTTOM             32871
#define ID_EDEL_KEY_DELETE              32872   // accelerator Delete
#define ID_EDEL_VIEW_LARGETOOLBAR       32875
#define ID_EDEL_HISTORY_CANDIDATE_OLD   32878
#define ID_EDEL_HISTORY_CANDIDATE       32879
#define ID_EDEL_TITLE_ORDER_FIX         32880
#define ID_EDEL_LIST_FILE_ORDER_FIX     32881
#define ID_EDEL_OPEN_MANUAL             32883
#define ID_EDEL_DAILY_REFRESH           32884
#define ID_EDEL_KEY_COPY                32886   // accelerator Ctrl+C
#define ID_EDEL_KEY_PASTE               32887   // accelerator Ctrl+V
#define ID_EDEL_PRODUCT_INFO            32889
#define ID_EDEL_CONSTINFO_SHOW          32890
#define ID_EDEL_CONSTINFO_VIEW          32891
#define ID_EDEL_CONSTINFO               32892
#define ID_EDEL_DATA_EXPORT             32893
#define ID_EDEL_DATA_IMPORT_OLD         32894
#define ID_EDEL_DATA_IMPORT             32895
#define ID_EDEL_SELECT_ALL_OLD          32896
#define ID_EDEL_LIST_SELECT_ALL         32897
#define ID_EDEL_KEY_SELECT_ALL          32900   // accelerator Ctrl+A
#define ID_EDEL_HELP                    32901   // menu item and accelerator F1
#define ID_EDEL_DATA_REPAIR             32902   // accelerator F2
#define ID_EDEL_TREE_FOLDER_ADD         32903
#define ID_EDEL_TREE_FOLDER_DELETE      32904
#define ID_EDEL_FOLDER_TREE_CREATE      32905
#define ID_EDEL_TREE_FOLDER_EDIT        32906
#define ID_EDEL_OTHRS_FOLDER_ADD        32907
#define ID_EDEL_ORG_FOLDER_ADD          32908
#define ID_EDEL_PERFORMANCE_REPORT_OLD  32909
#define ID_EDEL_STAGE_CHECK_OLD         32910
#define ID_EDEL_PERFORMANCE_REPORT      32911
#define ID_EDEL_STAGE_CHECK             32912
#define ID_EDEL_PORT_FOLDER_CREATE      32913

// ---------------------------------------------------------------------------
// Strings of the library that are not command prompts.
// ---------------------------------------------------------------------------
#define IDS_EDEL_STANDARD               61446   // status bar pane: applied standard
#define IDS_EDEL_DATASOURCE             61447   // status bar pane: data source in use
#define IDS_EDEL_TITLE_FORMAT           61448
#define IDS_EDEL_NO_DATABASE            61449
#define IDS_EDEL_DBUTILITY_RUNNING      61450

// ---------------------------------------------------------------------------
// Dialog templates.
// ---------------------------------------------------------------------------
#define IDD_EDEL_DIALOGBAR              103
#define IDD_EDEL_INPUTCHECK             14004
#define IDD_EDEL_MEET02_NAME            14009
#define IDD_EDEL_MEET02_NOTE            14010
#define IDD_EDEL_MEET02_SPARE           14011
#define IDD_EDEL_PLAN02_NAME            14012
#define IDD_EDEL_PLAN02_SPARE           14013
#define IDD_EDEL_OTHRS02_NAME           14014
#define IDD_EDEL_OTHRS02_NOTE           14015
#define IDD_EDEL_OTHRS02_SPARE          14016
#define IDD_EDEL_CSVOUTPUT              14031
#define IDD_EDEL_BUTTONMESSAGE          14039
#define IDD_EDEL_EQUIP02_NAME           18024
#define IDD_EDEL_EQUIP02_SPARE          18025
#define IDD_EDEL_FORM_25007             25007
#define IDD_EDEL_FORM_25008             25008
#define IDD_EDEL_DEFAULTVALUE_1         25009
#define IDD_EDEL_SETTINGS               25010
#define IDD_EDEL_ABOUT                  25012
#define IDD_EDEL_LINKREPAIR             25013
#define IDD_EDEL_EXPLAIN_HISTORY        25024
#define IDD_EDEL_ORGFILE_25025          25025
#define IDD_EDEL_DLVFILEPROP            25026
#define IDD_EDEL_CONSTINFO_NAME         25027
#define IDD_EDEL_CONSTINFO_PLACE        25028
#define IDD_EDEL_CONSTINFO_FACILITY     25029
#define IDD_EDEL_DATALIST               25030
#define IDD_EDEL_DRAWNAME_CHECK         25031
#define IDD_EDEL_DRAW02_NAME            25032
#define IDD_EDEL_DRAW02_PLACE1          25033
#define IDD_EDEL_DRAW02_PLACE2          25034
#define IDD_EDEL_DRAW02_BASEPOINT       25035
#define IDD_EDEL_DRAW02_NOTE            25036
#define IDD_EDEL_DRAW02_SPARE           25037
#define IDD_EDEL_DRAWKIND_02            25039
#define IDD_EDEL_EXTADD                 25040
#define IDD_EDEL_EXTEDIT                25041
#define IDD_EDEL_DAILYFOLDER            25042
#define IDD_EDEL_FORM_25043             25043
#define IDD_EDEL_FORMS                  25048
#define IDD_EDEL_PROGRESS               25064
#define IDD_EDEL_NEWFILE                25065
#define IDD_EDEL_FORM_25067             25067
#define IDD_EDEL_ORGFILE_02             25069
#define IDD_EDEL_EXPLAIN                25070
#define IDD_EDEL_HISTORY                25076
#define IDD_EDEL_FORM_25078             25078
#define IDD_EDEL_DOC_INFO               25083
#define IDD_EDEL_DOC_CONSTINFO          25084
#define IDD_EDEL_DOC_FACILITY           25085
#define IDD_EDEL_DOC_SPARE              25086
#define IDD_EDEL_DOC_NOTE               25087
#define IDD_EDEL_DOC_SPARE2             25088
#define IDD_EDEL_FORM_25089             25089
#define IDD_EDEL_ORGFILE_25090          25090
#define IDD_EDEL_DRAWING_INFO           25091
#define IDD_EDEL_DRAWING_NOTE           25092
#define IDD_EDEL_DRAWING_SPARE          25093
#define IDD_EDEL_ORGFILE_25095          25095
#define IDD_EDEL_FORM_25096             25096
#define IDD_EDEL_FLOORS                 25097
#define IDD_EDEL_WORKKIND               25098
#define IDD_EDEL_TECHINDEX_1            25101
#define IDD_EDEL_TECHINDEX_2            25102
#define IDD_EDEL_FILEPROP               25103
#define IDD_EDEL_MEET03_NAME            25104
#define IDD_EDEL_MEET03_NOTE            25105
#define IDD_EDEL_MEET03_SPARE           25106
#define IDD_EDEL_OTHRS03_NAME           25107
#define IDD_EDEL_OTHRS03_NOTE           25108
#define IDD_EDEL_OTHRS03_SPARE          25109
#define IDD_EDEL_PLAN03_NAME            25110
#define IDD_EDEL_PLAN03_SPARE           25111
#define IDD_EDEL_MEETSELECT             25112
#define IDD_EDEL_DRAW03_NAME            25113
#define IDD_EDEL_DRAW03_BASEPOINT       25116
#define IDD_EDEL_DRAW03_NOTE            25117
#define IDD_EDEL_DRAW03_SPARE           25118
#define IDD_EDEL_WORKTYPE               25119
#define IDD_EDEL_LAYERNAME_MAKE         25121
#define IDD_EDEL_ORGFILE_03             25122
#define IDD_EDEL_DEFAULTVALUE_2         25123
#define IDD_EDEL_DRAWKIND_03            25124
#define IDD_EDEL_EQUIP03_NAME           25125
#define IDD_EDEL_EQUIP03_SPARE          25126
#define IDD_EDEL_DATAEXPORT             25127
#define IDD_EDEL_DATAIMPORT             25128
#define IDD_EDEL_LAYERNAME              25130
#define IDD_EDEL_SUBFOLDER_EDIT         25137
#define IDD_EDEL_ORGFOLDER              25139
#define IDD_EDEL_ORGFILE_25140          25140
#define IDD_EDEL_DOC04_NAME             25141
#define IDD_EDEL_DOC04_SPARE            25142
#define IDD_EDEL_DRAW04_NAME            25143
#define IDD_EDEL_DRAW04_PLACE1          25144
#define IDD_EDEL_DRAW04_PLACE2          25145
#define IDD_EDEL_DRAW04_BASEPOINT       25146
#define IDD_EDEL_ANIME                  25147
#define IDD_EDEL_DRAW04_SPARE           25148
#define IDD_EDEL_DRAW04_NOTE            25149
#define IDD_EDEL_TREEBUILD              25153
#define IDD_EDEL_FORM_25154             25154
#define IDD_EDEL_FACILITYCODE           25155
#define IDD_EDEL_MACHINECODE_LIST       25156
#define IDD_EDEL_FACILITYCODE_MAKE      25157
#define IDD_EDEL_MACHINECODE_MAKE       25158
#define IDD_EDEL_DRAWINGFILE            25160
#define IDD_EDEL_LEDGERSELECT           25162

// Controls that the library's own data names.
#define IDC_EDEL_CSV_DATAKIND           1214    // dialog 14031: data to output
#define IDC_EDEL_DRAW_NUMBER1           1242    // drawing name pages: serial characters
#define IDC_EDEL_DRAW_NUMBER2           1184
#define IDC_EDEL_TREEBUILD_TEXT         25276   // dialog 25153: item being inserted
#define IDC_EDEL_DRAWFALLON_LIST        12022   // dialog 25031: duplicate drawing file names
#define IDC_EDEL_NOINPCHK_LIST          12027   // dialog 14004: input check results
#define IDC_EDEL_EXPORT_FOLDER          25158   // dialog 25127: export folder
#define IDC_EDEL_EXPORT_MESSAGE         25159   // dialog 25127: progress messages
#define IDC_EDEL_EXPORT_BROWSE          25163   // dialog 25127: choose the folder
#define IDC_EDEL_EXPORT_LIST            25196   // dialog 25127: items to export
#define IDC_EDEL_EXPORT_PROGRESS        25197
#define IDC_EDEL_EXPORT_TITLE           25198
#define IDC_EDEL_EXPORT_FRAME           25199
#define IDC_EDEL_EXPORT_LABEL           25200

// ---------------------------------------------------------------------------
// Bitmaps (25000, 25004 and 25074 are the tool bar images above).
// ---------------------------------------------------------------------------
#define IDB_EDEL_LOCALSOURCE            25002
#define IDB_EDEL_SERVERSOURCE           25003
#define IDB_EDEL_BITMAP_25011           25011
#define IDB_EDEL_BINDERTREE             25016   // ten 32 x 32 images, magenta transparent
#define IDB_EDEL_FOLDER16               25046   // closed and open folder, 16 x 16
#define IDB_EDEL_FOLDER32               25050   // closed and open folder, 32 x 32
#define IDB_EDEL_BITMAP_25073           25073
#define IDB_EDEL_LISTTITLE              25082   // title icons of the data lists, 16 x 16
#define IDB_EDEL_TOOLBARCOLOR           25083   // full-colour image strip of the main tool bar
#define IDB_EDEL_READ1                  25138   // wait animation: reading, five frames
#define IDB_EDEL_READ2                  25139
#define IDB_EDEL_READ3                  25140
#define IDB_EDEL_READ4                  25141
#define IDB_EDEL_READ5                  25142
#define IDB_EDEL_SAVE1                  25148   // wait animation: saving, five frames
#define IDB_EDEL_SAVE2                  25149
#define IDB_EDEL_SAVE3                  25150
#define IDB_EDEL_SAVE4                  25151
#define IDB_EDEL_SAVE5                  25152

// ---------------------------------------------------------------------------
// Icons and cursors.
// ---------------------------------------------------------------------------
#define IDI_EDEL_ICON_25014             25014
#define IDI_EDEL_ICON_25020             25020
#define IDI_EDEL_HEADER                 25021   // header icon of the core library's dialogs
#define IDI_EDEL_ICON_25022             25022
#define IDI_EDEL_ICON_25049             25049
#define IDI_EDEL_ICON_25077             25077
#define IDI_EDEL_ICON_25081             25081
#define IDI_EDEL_ICON_25100             25100
#define IDI_EDEL_ICON_25113             25113
#define IDI_EDEL_ICON_25120             25120
#define IDI_EDEL_ICON_25122             25122
#define IDI_EDEL_ICON_25128             25128
#define IDI_EDEL_ICON_25129             25129
#define IDI_EDEL_ICON_25134             25134
#define IDI_EDEL_ICON_25135             25135
#define IDI_EDEL_ICON_25138             25138

#define IDC_EDEL_DRAGCOPY               25079   // drag source: copy
#define IDC_EDEL_DRAGMOVE               25080   // drag source: move or link

#endif
