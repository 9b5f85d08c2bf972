// The program started from an executable that lacks its version record.
#include "Platform/Text.h"
#include "Support.h"
#include "Zamblo/uabout.h"
#include "Zamblo/umain.h"

namespace {

using NoVersionRecord = WindowTest;

void CALLBACK CloseAbout(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    SendMessageW(AboutForm->BitBtn1, BM_CLICK, 0, 0);
}

TEST_F(NoVersionRecord, IsReportedAndTheAboutWindowStillWorks)
{
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find(L"resource not found"), std::wstring::npos) << ToUtf8(Errors[0]);
    EXPECT_EQ(WindowText(AboutForm->Label1), L"Замбло");
    ASSERT_EQ(ShowCounters.size(), 34u);

    SetTimer(nullptr, 0, 0, CloseAbout);
    Form1->Label2Click(&Form1->Label2);
    EXPECT_EQ(History.size(), 1u);
    EXPECT_NE(WindowText(AboutForm->Memo1), L"");
    EXPECT_EQ(Errors.size(), 1u);
}

} // namespace
