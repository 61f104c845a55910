/*
 * Keeps two pools of CAnimTrack: definitions loaded once from XML and found by tag name through
 * mNames, and running instances taken and given back during play. StartTrack and StartTimer both
 * pass the caller's slot through TakeForPlayer, which fills an empty slot with a fresh instance or
 * frees a held one from its player, before copying a definition or setting the timing.
 * FreeInstance detaches a track before releasing it and marks it freed, so a second release is
 * only logged.
 */
#include "game/data/animation/CTrackBase.h"

#include "framework/core/AppLog.h"
#include "game/data/animation/CAnimPlayer.h"

#include <tinyxml.h>

bool CTrackBase::LoadFromXml(const TiXmlElement* root, CCurveBase& curves)
{
    if (!root)
        return false;
    bool allRun = true;
    for (const TiXmlElement* element = root->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        const std::string name = element->Value();
        // A repeated tag is skipped before anything is taken from the pool, so only the first
        // definition of a name is stored.
        if (mNames.count(name))
            continue;
        CAnimTrack record;
        // The load call comes first so it runs even after an earlier failure; a definition that
        // fails is still stored and named.
        allRun = record.LoadFromXml(element, curves) && allRun;
        CAnimTrack* definition = mDefinitions.Acquire();
        CAnimTrack::CopyDefinition(definition, record);
        // The name maps to the pool index, which is the index Definition accepts.
        mNames[name] = definition->mPoolIndex;
    }
    return allRun;
}

bool CTrackBase::FindTrack(const std::string& name, int32_t* index) const
{
    auto found = mNames.find(name);
    if (found == mNames.end())
        return false;
    *index = found->second;
    return true;
}

const CAnimTrack* CTrackBase::Definition(int32_t index) const
{
    // The index is checked against the pool's used count, so both negative and too-large indices
    // give null.
    if (index < 0 || size_t(index) >= mDefinitions.Used())
        return nullptr;
    return mDefinitions.At(size_t(index));
}

CAnimTrack* CTrackBase::Definition(int32_t index)
{
    return const_cast<CAnimTrack*>(static_cast<const CTrackBase*>(this)->Definition(index));
}

CAnimTrack* CTrackBase::NewIdleInstance()
{
    CAnimTrack* track = mRunning.Acquire();
    // A reused track starts as a new one: a wrap its last user set would keep
    // a one-shot fade, such as the loading wheel's, from ever ending.
    const int32_t poolIndex = track->mPoolIndex;
    *track = CAnimTrack{};
    // The reset would wipe the index the pool gave this slot, so it is saved and put back.
    track->mPoolIndex = poolIndex;
    track->mState = CAnimTrack::kTaken;
    return track;
}

void CTrackBase::FreeInstance(CAnimTrack* track)
{
    if (!track || track->mState == CAnimTrack::kFreed) {
        Lumo::AppLog::GetInstance()->Printf(Lumo::AppLog::kToFile, "ERROR: track freed twice");
        return;
    }
    // The player is told before the pool takes the track back, while the track still holds its
    // player.
    if (track->mAttached && track->mPlayer)
        track->mPlayer->Detach(track);
    if (!mRunning.Release(track)) {
        Lumo::AppLog::GetInstance()->Printf(Lumo::AppLog::kToFile, "ERROR: freeing a track of no pool");
        return;
    }
    // These fields are cleared only after a successful release; a track of no pool is left
    // untouched.
    track->mCurve = nullptr;
    track->mOwnerTag = CAnimTrack::kNone;
    track->mState = CAnimTrack::kFreed;
}

void CTrackBase::TakeForPlayer(CAnimTrack*& slot, CAnimPlayer* player)
{
    if (!slot) {
        slot = NewIdleInstance();
        return;
    }
    // Three cases: another player detaches the track, the same non-null player drops it from its
    // finished list, and a track with no player and a null player is left as it is.
    if (slot->mPlayer && slot->mPlayer != player)
        slot->mPlayer->Detach(slot);
    else if (slot->mPlayer == player && player)
        player->ClearFinished(slot);
}

void CTrackBase::StartTimer(CAnimTrack*& slot, float startTime, float speed, int32_t repeatCount, bool running,
                            CAnimPlayer* player)
{
    TakeForPlayer(slot, player);
    slot->mRunning = running;
    slot->mRestart = 0;
    slot->mTime = startTime;
    slot->mSpeed = speed;
    slot->mRepeatCount = repeatCount;
    slot->mPlayer = player;
}

bool CTrackBase::StartTrack(CAnimTrack*& slot, int32_t definition, bool running, CAnimPlayer* player)
{
    // The definition is looked up before the slot is touched, so an unknown index leaves the slot
    // as it was.
    const CAnimTrack* source = Definition(definition);
    if (!source) {
        Lumo::AppLog::GetInstance()->Printf(Lumo::AppLog::kToFile, "ERROR: no track definition %d", definition);
        return false;
    }
    TakeForPlayer(slot, player);
    CAnimTrack::CopyDefinition(slot, *source);
    // Running and player are set after the copy, so the copy cannot leave them at the definition's
    // values.
    slot->mRunning = running;
    slot->mPlayer = player;
    return true;
}
