// Leaving a field on the two-city screen: the calculation cycle, the table
// and both charts rebuilt and painted. Run offscreen on the sample database
// (MOVARA_BINARY_DIR points at the build folder).
#include "screens/formfixture.h"
#include "screens/ui/twocitycharts_ui.h"
#include "screens/ui/twocityform.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabWidget>
#include <QTableView>

static void BM_LeaveFieldToRepaint(benchmark::State &state)
{
    TFormFixture f(QStringLiteral("United States Average"), QStringLiteral("Canada Average"));
    f.form->resize(633, 553);
    f.form->show();
    QCoreApplication::processEvents();
    QPixmap canvas(1024, 768);
    int i = 0;
    for (auto _ : state) {
        f.form->EarningsField->setText(QString::number(60000 + (i++ % 50) * 1000));
        f.form->EarningsField->setModified(true);
        emit f.form->EarningsField->editingFinished();
        // Paint what the user sees change: the grid and the three charts.
        f.form->Grid->render(&canvas);
        static_cast<QWidget *>(f.form->Chart1)->render(&canvas);
        static_cast<QWidget *>(f.form->BaseChart)->render(&canvas);
        static_cast<QWidget *>(f.form->DestChart)->render(&canvas);
    }
    state.SetLabel("goal: at most 8 ms");
}
BENCHMARK(BM_LeaveFieldToRepaint)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
