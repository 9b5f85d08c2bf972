/*
 * Shows the program's version and deals out maxims in random order, each opening keeping its own
 * trail to step back and forth on. FormCreate must run before the first draw, since it sizes the
 * counters that ShowNext reads. FormShow then empties the trail and asks ShowNext for the first
 * maxim. From there ShowNext and PrevBtnClick move one shared position, HistoryPointer, along
 * History, and a new draw is made once that position is at the end. The counters outlive the
 * trail, so closing and reopening the window carries the rotation on instead of restarting it.
 */
#include "uabout.h"

#include <climits>
#include <iterator>

#include "Platform/Errors.h"
#include "Platform/SysUtils.h"
#include "Platform/Text.h"

// Starts as null, and the main window's Label2Click tests for that before showing the window.
TAboutForm* AboutForm = nullptr;

namespace {
// The character height of "<" and ">", in pixels.
constexpr int ArrowFontHeight = 25;
} // namespace

std::unique_ptr<TVersionInfo> VersionInfo;
// The four parts of the file version as decimal text, empty until FormCreate has read the version
// record.
std::wstring MajorNum, MinorNum, RevisionNum, BuildNum;

// Quoted as they were given, doubled spaces and all; in UTF-8, which holds the Russian letters
// in as many bytes as UTF-16 and the spaces and stops in half.
const char* const Words[34] = {
    "Когда мудрость войдет в сердце твое, и знание будет приятно душе твоей,  тогда рассудительность будет оберегать "
    "тебя, разум будет охранять тебя,  дабы спасти тебя от пути злого",
    "Мудр ли и разумен кто из вас, докажи это на самом деле добрым поведением с мудрою кротостью. Но если в вашем "
    "сердце вы имеете горькую зависть и сварливость, то не хвалитесь и не лгите на истину.",
    "Мудрость, сходящая свыше, во-первых, чиста, потом мирна, скромна, послушлива, полна милосердия и добрых плодов, "
    "беспристрастна и нелицемерна.",
    "Мудрость разумного – знание пути своего, глупость же безрассудных – заблуждение.",
    "И увидел я, что преимущество мудрости перед глупостью такое же, как преимущество света перед тьмою",
    "Мудрый сердцем принимает заповеди, а глупый устами преткнётся.",
    "Если кто желает большой опытности, мудрость знает давнопрошедшее и угадывает будущее, знает тонкости слов и "
    "разрешение загадок, предузнает знамения и чудеса и последствия лет и времен.",
    "Презирающий мудрость и наставление несчастен, и надежда их суетна, и труды бесплодны, и дела их непотребны.",
    "Приобретай мудрость, приобретай разум; не забывай этого, и не уклоняйся от слов уст моих. Не оставляй её, и она "
    "будет охранять тебя; люби её, и она будет оберегать тебя. Главное – мудрость: приобретай мудрость, и всем "
    "имением твоим приобретай разум.",
    "Мудрость лучше жемчуга, и ничто из желаемого не сравнится с нею.",
    "Придёт гордость, придёт и посрамление; но со смиренными – мудрость.",
    "Человек, любящий мудрость, радует отца своего; а кто знается с блудницами, тот расточает имение.",
    "Мудрость человека просветляет лице его, и суровость лица его изменяется.",
    "Когда мудрость войдет в сердце твоё, и знание будет приятно душе твоей, тогда рассудительность будет оберегать "
    "тебя, разум будет охранять тебя",
    "Послушает мудрый – и умножит познания, и разумный найдет мудрые советы; чтобы разуметь притчу и замысловатую "
    "речь, слова мудрецов и загадки их.",
    "Внимай мудрости, и приклони ухо твоё к разуму, чтобы соблюсти рассудительность и чтобы уста твои сохранили "
    "знание.",
    "Лучше знание, нежели отборное золото; потому что мудрость лучше жемчуга, и ничто из желаемого не сравнится с "
    "нею.",
    "Дай наставление мудрому, и он будет ещё мудрее; научи правдивого, и он приумножит знание.",
    "Мудрые сберегают знание, но уста глупого – близкая погибель.",
    "Уста мудрых распространяют знание",
    "Сердце мудрого делает язык его мудрым и умножает знание в устах его.",
    "Сердце разумного приобретает знание, и ухо мудрых ищет знания.",
    "И не есть мудрость знание худого.",
    "Знание мудрого увеличивается подобно наводнению, и совет его,- как источник жизни.",
    "Познал я, что нет для них ничего лучшего, как веселиться и делать доброе в жизни своей.",
    "Ищите добра, а не зла, чтобы вам остаться в живых",
    "Всякое дерево доброе приносит и плоды добрые, а худое дерево приносит и плоды худые: не может дерево доброе "
    "приносить плоды худые, ни дерево худое приносить плоды добрые Всякое дерево, не приносящее плода доброго, "
    "срубают и бросают в огонь. Итак по плодам их узнаете их.",
    "Добрый человек из доброго сокровища выносит доброе, а злой человек из злого сокровища выносит злое.",
    "И как хотите, чтобы с вами поступали люди, так и вы поступайте с ними.",
    "Делай добро благочестивому, и получишь воздаяние, и если не от него, то от Всевышнего.",
    "Кто за добро воздает злом, от дома того не отойдет зло.",
    "Коварное сердце не найдет добра, и лукавый язык попадет в беду",
    "Кто стремится к добру, тот ищет благоволения; а кто ищет зла, к тому оно и приходит.",
    "Мудрые наследуют славу, а глупые - бесславие."};

// Entry i counts the draws of Words[i], so both must keep the same length and order. Stepping
// through History does not count.
std::vector<std::int32_t> ShowCounters;
// Holds indexes into Words, not texts. An index can occur twice once an opening goes past a full
// round of 34.
std::vector<std::int32_t> History;
// -1 while History is empty, otherwise a valid index into it.
std::int32_t HistoryPointer = -1;

TAboutForm::TAboutForm() : TForm(L"TAboutForm")
{
    SetActiveControl(BitBtn1);
    BitBtn1.SetModalResult(mrOK);
    // The arrows carry just "<" and ">", so assistive tools need names in words.
    PrevBtn.SetAccessibleName(L"Предыдущая мысль");
    NextBtn.SetAccessibleName(L"Следующая мысль");
    Memo1.SetAccessibleName(L"Мудрые мысли");
    // A control anchored to opposite edges stretches with the window: the memo takes up growth
    // both ways, the arrows grow in height alone, and the OK button in width alone.
    BitBtn1.SetAnchors(akLeft | akRight | akBottom);
    PrevBtn.SetAnchors(akTop | akLeft | akBottom);
    Memo1.SetAnchors(akTop | akLeft | akRight | akBottom);
    NextBtn.SetAnchors(akTop | akRight | akBottom);
    Label5.SetAnchors(akTop | akRight);
    Label3.OnClick = MethodOf(this, &TAboutForm::Label3Click);
    Label5.OnClick = MethodOf(this, &TAboutForm::Label3Click);
    NextBtn.OnClick = MethodOf(this, &TAboutForm::NextBtnClick);
    PrevBtn.OnClick = MethodOf(this, &TAboutForm::PrevBtnClick);
}

void TAboutForm::FormCreate(TObject*)
{
    // The carousel is prepared first: every draw relies on its counters, whatever happens
    // to the version record below.
    ShowCounters.assign(std::size(Words), 0);
    // Seeds Random; without it each run would deal the maxims in the same sequence.
    Randomize();

    // The bare name goes in first, so the label still reads sensibly if loading the version record
    // throws. The last line of this method replaces it.
    Label1.SetCaption(L"Замбло");
    VersionInfo = std::make_unique<TVersionInfo>();
    VersionInfo->Load(Application.Instance());
    const TVersionNumbers& version = VersionInfo->GetFixedInfo().FileVersion;
    MajorNum = IntToStr(version.Major);
    MinorNum = IntToStr(version.Minor);
    RevisionNum = IntToStr(version.Revision);
    BuildNum = IntToStr(version.Build);
    Label1.SetCaption(Concat({L"Замбло ", MajorNum, L".", MinorNum, L".", RevisionNum, L".", BuildNum}));
}

void TAboutForm::SetLooks()
{
    BitBtn1.SetGlyph(L"OKGLYPH");
    PrevBtn.SetFont(ArrowFontHeight);
    NextBtn.SetFont(ArrowFontHeight);
    Label3.AutoSize();
    Label5.AutoSize();
}

void TAboutForm::FormShow(TObject*)
{
    if (!ShownBefore())
        SetLooks();
    // Both must be reset before ShowNext: with no entries and the position at -1 it has nothing to
    // replay and makes a draw. ShowCounters is left alone on purpose.
    History.clear();
    HistoryPointer = -1;
    ShowNext();
}

void TAboutForm::Label3Click(TObject* Sender)
{
    // The address opened is the address shown, of the link clicked (the Sender; both links
    // share the handler); one that cannot be opened is reported, unless the person chose not
    // to open it.
    if (auto* label = static_cast<TControl*>(Sender)) {
        // The caption doubles as the target, so rewording a link's text also changes what it
        // opens. A null Sender does nothing.
        const std::wstring address = label->Caption();
        if (!OpenDocument(address, Handle())) {
            // Read once, at once: building the message may change the thread's last error.
            const DWORD error = GetLastError();
            if (error != ERROR_CANCELLED)
                RaiseOSError(Concat({L"Не удалось открыть «", address, L"»"}), error);
        }
    }
}

void TAboutForm::NextBtnClick(TObject*) { ShowNext(); }

void TAboutForm::PrevBtnClick(TObject*)
{
    // Stops at the oldest entry, and also covers -1. With History {7, 20, 3} and position 2, two
    // clicks show Words[20] and then Words[7]; a third changes nothing. No entry is removed, so
    // Next can replay them.
    if (HistoryPointer > 0) {
        --HistoryPointer;
        Memo1.SetCaption(ToUtf16(Words[History[HistoryPointer]]));
    }
}

void TAboutForm::ShowNext()
{
    // With three entries and position 1, 1 < 2 holds and the third is shown again, uncounted. With
    // no entries both sides are -1, so a draw follows.
    if (HistoryPointer < static_cast<std::int32_t>(History.size()) - 1) {
        ++HistoryPointer;
        Memo1.SetCaption(ToUtf16(Words[History[HistoryPointer]]));
        return;
    }

    // Draw uniformly among the least shown, so no maxim comes back before all have been seen.
    std::int32_t MinShows = INT_MAX;
    // Each draw raises a counter that is at the minimum, so counters starting at zero differ by at
    // most one: after 34 draws all are 1 and a new round begins.
    for (std::int32_t shows : ShowCounters)
        if (shows < MinShows)
            MinShows = shows;
    std::int32_t WordsNum;
    // Retries until the index from 0 to 33 hits a least-shown maxim, which keeps the choice even
    // among those. It ends because some counter equals the minimum just found; with a single maxim
    // left in the round it takes 34 tries on average.
    do
        WordsNum = Random(static_cast<int>(std::size(Words)));
    while (ShowCounters[WordsNum] != MinShows);

    // The last maxim of one round may also be the first of the next, since by then all counters
    // are equal again.
    ++ShowCounters[WordsNum];
    History.push_back(WordsNum);
    // A draw happens with the position at the end of the trail, so appending never cuts off
    // entries ahead of it.
    HistoryPointer = static_cast<std::int32_t>(History.size()) - 1;
    Memo1.SetCaption(ToUtf16(Words[WordsNum]));
}
