// Every resource, dialog and control id of the program, shared by the .rc files and the code.
#pragma once

// Icon, pictures and binary resources.
#define IDI_PROGRAM 101
#define IDB_PAGE_PICTURE 117
#define IDB_BACKGROUND 123
#define IDR_PACKAGE 121
#define IDR_LICENCE 129
#define IDR_DIGEST 132

// Dialog templates.
#define IDD_LOCATION 102
#define IDD_MESSAGE 104
#define IDD_LICENCE 106
#define IDD_START_MENU 107
#define IDD_ORPHANED 108

// Controls shared by every page; the three buttons' ids are the page results.
#define IDC_FOLDER 1001
#define IDC_NEXT 1002
#define IDC_BACK 1003
#define IDC_TITLE 1004
#define IDC_BODY 1005
#define IDC_CANCEL 1018
#define IDC_PICTURE 1019

// Page-specific controls.
#define IDC_GROUP_LABEL 1006
#define IDC_FOLDER_LABEL 1011
#define IDC_PROGRESS 1016
#define IDC_ACCEPT 1030
#define IDC_DECLINE 1031
#define IDC_LICENCE_TEXT 1034
#define IDC_MAKER_GROUP 1035
#define IDC_PRODUCT_GROUP 1036
#define IDC_REMOVE_FILES 1036
#define IDC_DESKTOP_ICONS 1037
