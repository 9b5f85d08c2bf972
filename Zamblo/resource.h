#pragma once
// Control ids of the two stored layouts, shared by the resource script and the code.

// TFORM1, the stopwatch
#define IDC_BITBTN1 1001
#define IDC_BITBTN2 1002
#define IDC_LABEL1 1003
#define IDC_CHECKBOX1 1004
#define IDC_LABEL2 1005

// TABOUTFORM
#define IDC_ABOUT_LABEL1 2001
#define IDC_ABOUT_LABEL2 2002
#define IDC_ABOUT_LABEL3 2003
#define IDC_ABOUT_LABEL4 2004
#define IDC_ABOUT_LABEL5 2005
#define IDC_PREVBTN 2006
#define IDC_MEMO1 2007
#define IDC_NEXTBTN 2008
