// The element groups that the control command record and the script-control cue share:
// the same fields under the same element names.
#pragma once

#include "base/XmlExchange.h"

// One call serves both directions: with save set the members go into child elements of node,
// otherwise they are filled from them, so a single line per field keeps storing and loading in
// step. Record may be any type with members of these names; one that lacks a member fails to
// compile where the function is used.
template <class Record> void ExchangeSoundLevelXml(Record& r, bool save, pugi::xml_node node)
{
    ExchangeIntProperty(r.Volume, "Volume", save, node);
    ExchangeIntProperty(r.bIsFade, "bIsFade", save, node);
    ExchangeIntProperty(r.FadeTime, "FadeTime", save, node);
}

template <class Record> void ExchangeFileControlXml(Record& r, bool save, pugi::xml_node node)
{
    ExchangeIntProperty(r.TypeFileAction, "TypeFileAction", save, node);
    ExchangeIntProperty(r.bAskMeFirst, "bAskMeFirst", save, node);
    ExchangeIntProperty(r.bAutoSave, "bAutoSave", save, node);
}

// The two texts go through ExchangeXmlString and the three numbers through ExchangeIntProperty, so
// a field added here needs the call that fits its type.
template <class Record> void ExchangeDialogControlXml(Record& r, bool save, pugi::xml_node node)
{
    ExchangeXmlString(r.Message, "Message", save, node);
    ExchangeXmlString(r.FilePath, "FilePath", save, node);
    ExchangeIntProperty(r.CloseToEnd, "CloseToEnd", save, node);
    ExchangeIntProperty(r.TimeCloseAfter, "TimeCloseAfter", save, node);
    ExchangeIntProperty(r.MessageMode, "MessageMode", save, node);
}

template <class Record> void ExchangeKeyOutXml(Record& r, bool save, pugi::xml_node node)
{
    ExchangeIntProperty(r.TransNumber, "TransNumber", save, node);
    ExchangeIntProperty(r.SubTrans, "SubTrans", save, node);
    ExchangeIntProperty(r.Grain, "Grain", save, node);
    ExchangeIntProperty(r.StepDelay, "StepDelay", save, node);
}
