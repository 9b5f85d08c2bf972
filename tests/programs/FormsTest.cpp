// The component layer's promises: layouts are required, and errors in handlers are
// reported without stopping the program.
#include "Platform/Errors.h"
#include "Platform/Text.h"
#include "Support.h"
#include "Zamblo/umain.h"

namespace {

class TMissingForm : public TForm {
public:
    TMissingForm() : TForm(L"TMissingForm") {}
};

TEST(Forms, AFormWithoutItsLayoutIsAnErrorNotAnEmptyWindow)
{
    Application.Initialize();
    TMissingForm* missing = nullptr;
    try {
        Application.CreateForm(missing);
        ADD_FAILURE() << "created without a layout";
    } catch (const EError& e) {
        EXPECT_NE(e.Message().find(L"TMISSINGFORM"), std::wstring::npos);
        EXPECT_NE(e.Message().find(L"resource not found"), std::wstring::npos);
    }
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(Application.MainForm(), nullptr);
}

using FormsWindowTest = WindowTest;

// A form's caption and a control's text are read whole, however long.
TEST_F(FormsWindowTest, CaptionsOfAnyLength)
{
    const std::wstring longer(300, L'ж');
    SetWindowTextW(*Form1, longer.c_str());
    EXPECT_EQ(Form1->Caption(), longer);
    SetWindowTextW(Form1->Label1, longer.c_str());
    EXPECT_EQ(Form1->Label1.Caption(), longer);
}

using HandlerErrorTest = WindowTest;

TEST_F(HandlerErrorTest, IsReportedAndTheWindowCarriesOn)
{
    int runs = 0;
    Form1->OnTopAction.OnExecute = [&runs](TObject*) {
        if (++runs == 1)
            throw EError(L"сбой в обработчике");
    };
    Click(Form1->CheckBox1);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], L"сбой в обработчике");

    Click(Form1->CheckBox1);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(Errors.size(), 1u);
    Click(Form1->BitBtn1);
    EXPECT_TRUE(Form1->Ticker1.Enabled());
}

TEST(SystemErrorText, GivesTheSystemsWordsForACode)
{
    const std::wstring text = SystemErrorText(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text.back(), L'\n');
    EXPECT_EQ(text.find(L"\r"), std::wstring::npos);
}

TEST(IntToStr, WritesEveryIntegerInFullDecimal)
{
    const std::pair<long long, const wchar_t*> cases[] = {
        {0, L"0"},
        {7, L"7"},
        {10, L"10"},
        {65535, L"65535"},
        {4294967295, L"4294967295"},
        {-1, L"-1"},
        {-9223372036854775807LL - 1, L"-9223372036854775808"},
        {9223372036854775807LL, L"9223372036854775807"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(IntToStr(value), text) << value;
}

} // namespace
