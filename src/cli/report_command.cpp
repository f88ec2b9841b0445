#include "cli/report_command.h"

#include "base/errors.h"
#include "report/jsonvariables.h"
#include "report/reportproc.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <cstring>

bool IsReportCommand(int argc, char *argv[])
{
    return argc > 1 && std::strcmp(argv[1], "report") == 0;
}

int RunReportCommand(int argc, char *argv[])
{
    // No display is needed to draw into files.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("movara"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "movara report TEMPLATE [--vars FILE.json] (--pdf OUT | --png OUT | --svg OUT) [--scrambled] [--landscape]\n"
        "Runs a report template. The JSON maps a variable id (or \"id:i1\", \"id:i1:i2\") to a text,\n"
        "or to an array of texts taken by the first loop index; past its end a condition reads \"F\"."));
    parser.addHelpOption();
    const QCommandLineOption vars(QStringLiteral("vars"), QStringLiteral("Variable values."), QStringLiteral("FILE.json"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("Write a PDF file."), QStringLiteral("OUT"));
    const QCommandLineOption png(QStringLiteral("png"), QStringLiteral("Write a PNG picture of all pages."), QStringLiteral("OUT"));
    const QCommandLineOption svg(QStringLiteral("svg"), QStringLiteral("Write an SVG drawing of all pages."), QStringLiteral("OUT"));
    const QCommandLineOption scrambled(QStringLiteral("scrambled"), QStringLiteral("The template is in the scrambled form."));
    const QCommandLineOption landscape(QStringLiteral("landscape"), QStringLiteral("Landscape pages."));
    parser.addOptions({vars, pdf, png, svg, scrambled, landscape});
    QStringList args = app.arguments();
    args.removeAt(1);  // the command word
    if (!parser.parse(args)) {
        err << "movara report: " << parser.errorText() << '\n';
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    const QStringList pos = parser.positionalArguments();
    const int outputs = int(parser.isSet(pdf)) + int(parser.isSet(png)) + int(parser.isSet(svg));
    if (pos.size() != 1 || outputs != 1) {
        err << "movara report: give one template and exactly one of --pdf, --png or --svg\n";
        return 2;
    }

    try {
        TReportProcessor proc;
        proc.TxtFileName = QFileInfo(pos.first()).absoluteFilePath();
        proc.Title = QFileInfo(pos.first()).completeBaseName();
        proc.Encrypted = parser.isSet(scrambled);
        proc.CalcTotalPages = true;
        if (parser.isSet(landscape))
            proc.Orientation = QPageLayout::Landscape;
        std::shared_ptr<TJsonVariables> values;
        if (parser.isSet(vars)) {
            values = std::make_shared<TJsonVariables>(TJsonVariables::FromFile(parser.value(vars)));
            proc.OnVariable = [values](TReportProcessor &, TVariable &v, QByteArray &) { return values->Value(v); };
        }
        if (parser.isSet(pdf)) {
            proc.PrintToPDF(parser.value(pdf), QStringLiteral("Movara"), QStringLiteral("Movara report engine"));
            out << "Wrote " << parser.value(pdf) << '\n';
        } else if (parser.isSet(png)) {
            proc.PrintToPngFile(parser.value(png), 0, 0);
            out << "Wrote " << parser.value(png) << '\n';
        } else {
            proc.PrintToEMF(parser.value(svg));
            out << "Wrote " << parser.value(svg) << '\n';
        }
    } catch (const EMovaraError &e) {
        err << "movara report: " << e.message() << '\n';
        return 1;
    }
    return 0;
}
