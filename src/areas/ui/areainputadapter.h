#pragma once

#include "areas/records.h"

#include <QString>
#include <vector>

class QWidget;
class TArea;
class TRaData;
struct TAreaDialogContext;

// What the input dialog lists and searches for one kind of area, and what it
// answers: the adapter between the dialog and an area collection.
class TInpArea
{
public:
    TInpArea(const QString &areaName, TArea &area, TAreaDialogContext &ctx);
    virtual ~TInpArea() = default;
    TInpArea(const TInpArea &) = delete;
    TInpArea &operator=(const TInpArea &) = delete;

    const QString &Name() const { return fName; }
    // Rows of the dialog's list and their texts.
    virtual int Count() const;
    virtual QString ItemText(int row) const;
    // Prefix (or exact) search; row receives the first match.
    virtual bool FindArea(const QString &str, int &row, bool exactMatch) const;
    // The browser's choice; MrOk when an area was chosen.
    virtual int GetAreaFromBrowser(QWidget *parent) = 0;
    // OK on a row of the list.
    virtual void Choose(int row);

    // The chosen area index (states, counties, countries).
    int theArea = 0;

protected:
    virtual bool OkToShow(int i) const = 0;
    void BuildMap(int last);
    TRaData &Db() const;

    QString fName;
    TArea &fArea;
    TAreaDialogContext &ctx_;
    std::vector<int> fMap;
};

class TInpCity : public TInpArea
{
public:
    TInpCity(TAreaDialogContext &ctx, bool isBaseCity);

    int Count() const override;
    QString ItemText(int row) const override;
    bool FindArea(const QString &str, int &row, bool exactMatch) const override;
    int GetAreaFromBrowser(QWidget *parent) override;
    void Choose(int row) override;
    // The chosen area; also set by the ZIP search.
    void ChooseIndex(int idx);

    TCityDataRecord theCity;
    bool FBaseCity;

protected:
    bool OkToShow(int) const override { return true; }
};

class TInpState : public TInpArea
{
public:
    explicit TInpState(TAreaDialogContext &ctx);
    int GetAreaFromBrowser(QWidget *parent) override;

protected:
    bool OkToShow(int i) const override;
};

class TInpCounty : public TInpArea
{
public:
    explicit TInpCounty(TAreaDialogContext &ctx);
    int GetAreaFromBrowser(QWidget *parent) override;

protected:
    bool OkToShow(int i) const override;
};

class TInpCountry : public TInpArea
{
public:
    explicit TInpCountry(TAreaDialogContext &ctx);
    int GetAreaFromBrowser(QWidget *parent) override;

protected:
    bool OkToShow(int i) const override;
};
