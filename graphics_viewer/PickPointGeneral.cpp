/*
 * Implements the pick operation's hooks: starting and finishing each write one translated line
 * through DrawerOutput at level 0, cancelling does nothing, and left releases and moves return
 * true without reading the point.
 */
#include "PickPointGeneral.h"

#include "DrawerOutput.h"

#include <QObject>

void PickPointGeneral::InitAction(SarnBasicViewer*)
{
    DrawerOutput::GetInstance()->OutputMessage(0, "%s", QObject::tr("Pick Object:").toUtf8().constData());
}

void PickPointGeneral::ActionCancelled(SarnBasicViewer*) {}

bool PickPointGeneral::LButtonUp(SarnBasicViewer*, const double*)
{
    return true;
}

bool PickPointGeneral::MovePoint(SarnBasicViewer*, const double*)
{
    return true;
}

void PickPointGeneral::FinishCurrentOp(SarnBasicViewer*)
{
    DrawerOutput::GetInstance()->OutputMessage(0, "%s", QObject::tr("Pick Done:").toUtf8().constData());
}
