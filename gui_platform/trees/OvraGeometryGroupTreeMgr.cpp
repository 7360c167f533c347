#include "OvraGeometryGroupTreeMgr.h"

#include "OvraGroupDataMgr.h"

OvraGeometryGroupTreeMgr::OvraGeometryGroupTreeMgr(QObject* parent) : QObject(parent) {}

OvraGeometryGroupTreeMgr::~OvraGeometryGroupTreeMgr() = default;

void OvraGeometryGroupTreeMgr::ReloadGroups()
{
    m_groups = OvraGroupDataMgr::GetInstance()->GetGroupNames();
}
