// Routing typed text runs on every keystroke: the walk over 200 rules of the service's kind on
// a 300-character text, with no rule matching (the whole walk), and with the last one matching.
//   build/tests/catalogue/bench_rules
#include "Catalogue.h"

#include <QStringList>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Patterns like the service's: word alternations in English and Arabic, some anchored on
// word boundaries, some with optional parts.
struct Rules
{
    QStringList order;
    QHash<QString, QRegularExpression> rules;
};

Rules makeRules()
{
    const QStringList en{u"logo"_s, u"brand"_s, u"poster"_s, u"flyer"_s, u"menu"_s, u"invoice"_s, u"resume"_s,
                         u"cover letter"_s, u"landing page"_s, u"website"_s, u"budget"_s, u"workout"_s,
                         u"meal plan"_s, u"itinerary"_s, u"caption"_s, u"thumbnail"_s, u"slogan"_s,
                         u"business plan"_s, u"pitch deck"_s, u"lesson"_s};
    const QStringList ar{u"شعار"_s, u"هوية"_s, u"ملصق"_s, u"منشور"_s, u"قائمة طعام"_s, u"فاتورة"_s,
                         u"سيرة ذاتية"_s, u"خطاب"_s, u"صفحة هبوط"_s, u"موقع"_s, u"ميزانية"_s, u"تمارين"_s,
                         u"خطة وجبات"_s, u"رحلة"_s, u"تعليق"_s, u"صورة مصغرة"_s, u"شعار إعلاني"_s,
                         u"خطة عمل"_s, u"عرض تقديمي"_s, u"درس"_s};
    Rules r;
    for (int i = 0; i < 200; ++i) {
        const auto a = en[i % en.size()] + QString::number(i) + u'z';
        const auto b = en[(i * 7 + 3) % en.size()] + u"s?"_s + QString::number(i) + u'z';
        const auto c = ar[i % ar.size()] + QString::number(i) + u'z';
        const auto pattern = (i % 3 == 0) ? u"\\b(%1|%2)\\b|%3"_s.arg(a, b, c)
                             : (i % 3 == 1) ? u"(make|design|write) (me )?(a |an )?(%1|%2)|%3"_s.arg(a, b, c)
                                            : u"%1|%2|\\b%3\\b"_s.arg(a, b, c);
        const auto key = u"studio%1"_s.arg(i);
        r.order << key;
        r.rules.insert(key, Catalogue::compileRule(pattern));
    }
    return r;
}

QString typed()
{
    QString text = u"Please help me make something nice for the opening of my small family café next week, "
                   u"with warm colours and a friendly tone; أريد شيئًا جميلًا لافتتاح المقهى العائلي الصغير "
                   u"الأسبوع القادم بألوان دافئة ونبرة ودودة، and mention the garden seating too."_s;
    while (text.size() < 300)
        text += u" and more words"_s;
    return text.left(300);
}

void walkNoMatch(benchmark::State &state)
{
    const auto r = makeRules();
    const auto text = typed();
    for (auto _ : state)
        benchmark::DoNotOptimize(Catalogue::firstMatch(r.order, r.rules, text));
    if (Catalogue::firstMatch(r.order, r.rules, text))
        state.SkipWithError("a rule matched");
}
BENCHMARK(walkNoMatch)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

void walkLastMatches(benchmark::State &state)
{
    const auto r = makeRules();
    const auto text = typed().left(280) + u" write me a lesson199z"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(Catalogue::firstMatch(r.order, r.rules, text));
    if (Catalogue::firstMatch(r.order, r.rules, text) != u"studio199"_s)
        state.SkipWithError("the last rule did not match");
}
BENCHMARK(walkLastMatches)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
