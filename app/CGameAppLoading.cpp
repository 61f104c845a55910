/*
 * Builds every game component on the loading thread. A first run reads the data files in
 * dependency order: picture, track, curve and animation tables come first, then the objects that
 * take them by reference, then the field, ball, processor, level parts, map, board and bonuses. It
 * ends by filling the command services with the parts made late. A reload run only moves the level
 * controller to the next level of its graph. A failing step sets mLoadFailed and the load goes on,
 * so mLoadedOk tells the main thread's loading-done hook the outcome.
 */
#include "app/CGameApp.h"

#include "framework/core/AppLog.h"
#include "framework/core/RuntimeRandom.h"
#include "app/CGameLevelHost.h"
#include "game/board/play/CBall.h"
#include "game/board/levels/CCrazyLevel.h"
#include "game/board/levels/CCrazyTurns.h"
#include "game/board/bonuses/CGameBonuses.h"
#include "game/board/bonuses/CBonusBanner.h"
#include "game/board/bonuses/CBonusBase.h"
#include "game/board/field/CCellRuns.h"
#include "game/board/field/CGameField.h"
#include "game/board/play/CGameProcessor.h"
#include "game/board/levels/CLevelController.h"
#include "game/board/levels/CLevelGraphs.h"
#include "game/board/levels/CPhaseSequencer.h"
#include "game/board/levels/LevelCommands.h"
#include "game/data/animation/CAnimBase.h"
#include "game/data/effects/CBackground.h"
#include "game/data/animation/CCurveBase.h"
#include "game/data/CGameConfig.h"
#include "game/data/players/CHiscoreTable.h"
#include "game/data/pictures/CImageAtlas.h"
#include "game/data/pictures/CImageRecord.h"
#include "game/data/pictures/CImageTable.h"
#include "game/data/pictures/CObjBase.h"
#include "game/data/effects/CParticleSystem.h"
#include "game/data/pictures/CPieceBase.h"
#include "game/data/pictures/CSceneObjBase.h"
#include "game/data/effects/CTextLabels.h"
#include "game/data/animation/CTrackBase.h"
#include "game/data/JukeBox.h"
#include "game/data/XmlLoading.h"
#include "game/screens/menus/CBackgroundWidget.h"
#include "game/screens/play/CBoardWidget.h"
#include "game/screens/windows/CGUIController.h"
#include "game/screens/menus/CGameCommands.h"
#include "game/screens/play/CGamePanel.h"
#include "game/screens/windows/CGameGUIHost.h"
#include "game/screens/map/CLevelMap.h"
#include "game/screens/windows/CSlotPanel.h"
#include "platform/process/Clock.h"

#include <tinyxml.h>

// The returned element lives inside document, so it is only valid while the caller's document
// does; that is why each load below scopes its own TiXmlDocument around the read.
const TiXmlElement* CGameApp::ReadRoot(const char* file, TiXmlDocument& document)
{
    LoadXmlDocument(file, document);
    return document.FirstChildElement("root");
}

void CGameApp::RunLoadingThread()
{
    // Any other state does nothing: a second start before the loading-done hook has marked the
    // load handled builds nothing twice.
    if (mLoadingState == kNeverLoaded && !mLoadedOnce) {
        RunFullLoad();
    } else if (mLoadingState == kReloading) {
        // A reload begins with no failure recorded.
        mLoadFailed = false;
        // If the main thread is inside an update, the level changes only once that update ends;
        // later updates return early while the state stays kReloading.
        std::lock_guard<std::mutex> update(mUpdateMutex);
        if (mLevelController)
            mLevelController->NextLevelInGraph();
    }
}

void CGameApp::RunFullLoad()
{
    // Seeds the runtime random generator from the tick count, so runs differ.
    Lumo::SRand(Platform::GetTickCount());
    mHiscores = std::make_unique<CHiscoreTable>();
    mHiscores->Load();

    JukeBox& jukebox = JukeBox::Get();
    // The jukebox gets its music and sound players before its data is read.
    jukebox.SetPlayers(mMusicInterface.get(), mSoundManager.get());
    {
        TiXmlDocument document;
        jukebox.LoadFromXml(ReadRoot("res\\jukebox.xml", document));
    }
    jukebox.RequestMedia(0);
    jukebox.CheckLoaded();

    // Nearly every table below takes the image table by reference, so it comes first.
    mImages = std::make_unique<CImageTable>(this);
    {
        TiXmlDocument document;
        mImages->LoadFromXml(ReadRoot(CImageTable::kFileName, document));
    }
    mCurves = std::make_unique<CCurveBase>();
    mTracks = std::make_unique<CTrackBase>();
    {
        TiXmlDocument document;
        // A track that cannot run would hold what waits for it: the load fails.
        if (!mTracks->LoadFromXml(ReadRoot("res\\trackbase.xml", document), *mCurves))
            mLoadFailed = true;
    }
    // The animations take the images, tracks and curves by reference: all three must exist and be
    // loaded before this.
    mAnims = std::make_unique<CAnimBase>(*mImages, *mTracks, *mCurves);
    {
        TiXmlDocument document;
        mAnims->LoadFromXml(ReadRoot("res\\animations.xml", document));
    }
    {
        TiXmlDocument document;
        if (!LoadGameConfig(ReadRoot("res\\globals.xml", document), *mTracks, *mAnims, *mImages))
            mLoadFailed = true;
    }
    RegisterLevelCommands();
    mAtlas = std::make_unique<CImageAtlas>();
    mAtlas->Setup(*mImages);
    mObjects = std::make_unique<CObjBase>(*mImages);
    {
        TiXmlDocument document;
        mObjects->LoadFromXml(ReadRoot("res\\objects.xml", document));
    }
    {
        TiXmlDocument document;
        // The borders are a value member and read against the object table, so they follow
        // objects.xml.
        mBorders.LoadFromXml(ReadRoot(CGameBorders::kFileName, document), *mObjects);
    }
    // Every picture file is read here, off the main thread. Content whose
    // pictures cannot be read would show nothing: the load fails. A program
    // that is ending need not wait for the pictures, nor for the fonts below,
    // the longest of the load: what stands so far is torn down as it is.
    int32_t unread = 0;
    // mShutdown is checked on every record, so an ending program stops between pictures. Null
    // records are skipped; every other record is prepared, but only file records are fetched.
    for (size_t i = 0; i < mImages->RecordCount() && !mShutdown; ++i) {
        CImageRecord* record = mImages->Record(int32_t(i));
        if (!record)
            continue;
        mImages->PrepareRecord(record);
        if (record->mKind != CImageRecord::kFile)
            continue;
        mImages->FetchImage(record);
        // Counts fetched file records left without an image; for example three file records with
        // one unreadable gives unread 1, one log line and a failed load.
        unread += record->mImage ? 0 : 1;
    }
    // Returning here leaves mLoadedOk and mLoadedOnce false.
    if (mShutdown)
        return;
    if (unread > 0) {
        Lumo::AppLog::GetInstance()->Printf(Lumo::AppLog::kToFile, "ERROR %d picture files could not be read",
                                            unread);
        mLoadFailed = true;
    }
    mSceneObjects = std::make_unique<CSceneObjBase>(*mImages, *mAnims, *mTracks);
    {
        TiXmlDocument document;
        mSceneObjects->LoadFromXml(ReadRoot("res\\sceneobjects.xml", document));
    }
    mPieces = std::make_unique<CPieceBase>(*mImages);
    {
        TiXmlDocument document;
        mPieces->LoadFromXml(ReadRoot("res\\pieces.xml", document));
    }
    {
        TiXmlDocument document;
        mFieldShapes.LoadFromXml(ReadRoot(CFieldBase::kFileName, document));
    }
    // The lambda reads mLoadingWheel each time it is called, not once at construction.
    mGuiHost = std::make_unique<CGameGUIHost>(*mImages, *mAtlas, *mTracks, *mHiscores,
                                              [this] { return mLoadingWheel.get(); });
    // Only four services are known yet; the GUI, levels, board and the rest are filled in once
    // they exist.
    CGameCommandServices commands;
    commands.mApp = this;
    commands.mFlow = this;
    commands.mProfiles = mProfiles.get();
    commands.mHiscores = mHiscores.get();
    mCommands = std::make_unique<CGameCommands>(commands);
    mGui = std::make_unique<CGUIController>(this, mGuiHost.get(), mCommands.get());
    {
        TiXmlDocument document;
        mGui->LoadFromXml(ReadRoot("res\\gui.xml", document));
    }
    // The processor reaches the field and the ball, which load later.
    mField = std::make_unique<CGameField>();
    mBall = std::make_unique<CBall>(*mField, *mImages, *mAnims, *mSceneObjects);
    // The processor's level link stays empty here; CreateLevelParts sets it once the level
    // controller exists.
    ProcessorLinks links;
    links.mApp = this;
    links.mField = mField.get();
    links.mBall = mBall.get();
    links.mTracks = mTracks.get();
    links.mImages = mImages.get();
    links.mAnims = mAnims.get();
    mProcessor = std::make_unique<CGameProcessor>(links);
    mBackground = std::make_unique<CBackground>(*mImages, *mAnims, *mTracks, *mSceneObjects);
    mBackground->LoadFromXml();
    mBonusBase = std::make_unique<CBonusBase>();
    {
        TiXmlDocument document;
        mBonusBase->LoadFromXml(ReadRoot("res\\bonusbase.xml", document), *mTracks, *mAnims, *mImages);
    }
    mCellRuns = std::make_unique<CCellRuns>();
    mCellRuns->Init();

    {
        TiXmlDocument document;
        const TiXmlElement* root = ReadRoot("res\\gamefields.xml", document);
        FieldTables tables;
        tables.mImages = mImages.get();
        tables.mAnims = mAnims.get();
        tables.mTracks = mTracks.get();
        tables.mCurves = mCurves.get();
        tables.mObjects = mObjects.get();
        // Without its blocks and queues no level could start: the load fails.
        if (!mField->LoadFromXml(root ? root->FirstChildElement("gamefield1") : nullptr, tables))
            mLoadFailed = true;
    }
    {
        TiXmlDocument document;
        mBall->LoadFromXml(ReadRoot("res\\balls.xml", document));
    }
    // The level controller takes the field's reserved colour: it comes after the field.
    CreateLevelParts();
    // The map's services point at the GUI, atlas and background, all built above.
    mLevelMap = std::make_unique<CLevelMap>(LevelMapServices());
    {
        TiXmlDocument document;
        // This file's top element is "levelmap", not the "root" that ReadRoot looks for.
        LoadXmlDocument("res\\levelmap.xml", document);
        mLevelMap->LoadFromXml(document.FirstChildElement("levelmap"));
    }
    mLevelMap->Resize(0, 0, mWidth, mHeight);
    mBanner = std::make_unique<CBonusBanner>(*mProcessor, *mField, *mImages, *mTracks);

    // A second shutdown check, before the HUD fonts.
    if (mShutdown)
        return;
    // The HUD controls are only loaded while nothing has failed; their own failure fails the load.
    if (!mLoadFailed)
        mLoadFailed = !LoadHudControls(CGameConfig::ImageFontMaker(*this), *mTracks, *mAnims, *mImages);
    // The shared particle system and text labels hold these tables until the destructor detaches
    // them, before the tables are freed.
    CParticleSystem::Get().Attach(mAnims.get(), mImages.get());
    CParticleSystem::Get().Reserve(1024, 32);
    CTextLabels::Get().Attach(mTracks.get(), mGui.get());
    mPieces->EnsureImage();
    mPanel->Reset();
    mGui->CreateImages();
    mProcessor->Init();
    // The sequences register with the processor, which must be initialised first.
    InitSequences();
    mSlotPanel = std::make_unique<CSlotPanel>(mGui.get());
    mGui->mSlotPanel = mSlotPanel.get();
    mBackgroundWidget = std::make_unique<CBackgroundWidget>(mGui.get(), mProfiles.get());
    // The board comes after InitSequences: the bonuses built with it take the banner reset there.
    CreateBoard();
    // Services() is the commands' own copy; these fields complete what was left empty at
    // construction.
    CGameCommandServices& services = mCommands->Services();
    services.mGui = mGui.get();
    services.mLevels = mLevelController.get();
    services.mGraphs = mLevelGraphs.get();
    services.mSlotPanel = mSlotPanel.get();
    services.mBackground = mBackgroundWidget.get();
    services.mBoard = mBoard.get();
    services.mPanel = mPanel.get();

    mLoadedOk = !mLoadFailed;
    // Set even on failure, so the loading thread never runs the full load again.
    mLoadedOnce = true;
    if (mLoadFailed)
        Lumo::AppLog::GetInstance()->Printf(Lumo::AppLog::kToFile, "[ERROR] Loading failed");
}

CLevelMapServices CGameApp::LevelMapServices()
{
    // Returned by value; each pointer is read now, so this is only called after every part it
    // names exists.
    CLevelMapServices services;
    services.mApp = this;
    services.mImages = mImages.get();
    services.mAnims = mAnims.get();
    services.mTracks = mTracks.get();
    services.mCurves = mCurves.get();
    services.mAtlas = mAtlas.get();
    services.mGui = mGui.get();
    services.mBackground = mBackground.get();
    return services;
}

void CGameApp::CreateLevelParts()
{
    // The panel and banner links stay empty here and are filled once those parts are built.
    LevelHostLinks host;
    host.mApp = this;
    host.mProcessor = mProcessor.get();
    host.mBall = mBall.get();
    host.mField = mField.get();
    host.mShapes = &mFieldShapes;
    host.mBorders = &mBorders;
    host.mObjects = mObjects.get();
    host.mBackground = mBackground.get();
    host.mBonusBase = mBonusBase.get();
    host.mCellRuns = mCellRuns.get();
    // The level host comes before the controller, which takes it by reference.
    mLevelHost = std::make_unique<CGameLevelHost>(host);
    mLevelGraphs = std::make_unique<CLevelGraphs>();
    // Parts dereferences the pieces, profiles, hiscores and commands: all must already exist. The
    // reserved colour is read from the field as it stands after gamefields.xml.
    mLevelController = std::make_unique<CLevelController>(CLevelController::Parts{
        mField->Grid(), *mPieces, *mLevelGraphs, *mProfiles, *mHiscores, *mLevelHost, *mCommands,
        mField->ReservedColour()});
    // Without a level or a graph to play no game could start: the load fails.
    {
        TiXmlDocument document;
        if (!mLevelController->LoadFromXml(ReadRoot("res\\levels.xml", document), mFieldShapes))
            mLoadFailed = true;
    }
    {
        TiXmlDocument document;
        // The graphs are checked against the level table, so levels.xml must be read first.
        if (!mLevelGraphs->LoadFromXml(ReadRoot("res\\levelgraphs.xml", document), mLevelController->Table()))
            mLoadFailed = true;
    }
    CGamePanelServices panel;
    panel.mTracks = mTracks.get();
    panel.mImages = mImages.get();
    panel.mAnims = mAnims.get();
    panel.mPieces = mPieces.get();
    panel.mGui = mGui.get();
    panel.mProcessor = mProcessor.get();
    panel.mFlow = this;
    panel.mPause = mCommands.get();
    // The panel takes the processor and commands as its flow and pause hooks.
    mPanel = std::make_unique<CGamePanel>(panel);
    {
        TiXmlDocument document;
        const TiXmlElement* root = ReadRoot("res\\gamepanel.xml", document);
        if (!mPanel->LoadFromXml(root ? root->FirstChildElement("gamepanel") : nullptr))
            mLoadFailed = true;
    }
    // The host was built before the panel, so its link is set now.
    mLevelHost->Links().mPanel = mPanel.get();
    ProcessorLinks& links = mProcessor->Links();
    // Completes the processor links left without a level.
    links.mLevel = mLevelController.get();
}

// The banner and the level's sequences take their tracks and register their
// process kinds once the processor has its own.
void CGameApp::InitSequences()
{
    // The banner is reset before the host links to it.
    mBanner->Reset();
    LevelHostLinks& host = mLevelHost->Links();
    host.mBanner = mBanner.get();
    PhaseLinks phases;
    phases.mApp = this;
    phases.mProcessor = mProcessor.get();
    phases.mField = mField.get();
    phases.mBall = mBall.get();
    phases.mTracks = mTracks.get();
    phases.mAnims = mAnims.get();
    phases.mImages = mImages.get();
    phases.mLevel = mLevelController.get();
    phases.mHost = mLevelHost.get();
    mPhases = std::make_unique<CPhaseSequencer>(phases);
    // The tracks are made before the host links the sequencer, so the host never reaches a
    // sequencer without them.
    mPhases->CreateTracks();
    host.mPhases = mPhases.get();

    // The crazy turns take the grid, the controller and the host by reference.
    mCrazyTurns = std::make_unique<CCrazyTurns>(mField->Grid(), *mLevelController, *mLevelHost);
    CrazyLinks crazy;
    crazy.mProcessor = mProcessor.get();
    crazy.mField = mField.get();
    crazy.mBall = mBall.get();
    crazy.mTracks = mTracks.get();
    crazy.mAnims = mAnims.get();
    crazy.mSceneObjects = mSceneObjects.get();
    crazy.mTurns = mCrazyTurns.get();
    crazy.mDisplay = mLevelHost.get();
    mCrazy = std::make_unique<CCrazyLevel>(crazy);
    mCrazy->Init();
    // The host holds the crazy level only after its Init has run.
    host.mCrazy = mCrazy.get();
}

// The bonuses need the board as their field's switch, and the board fires them.
void CGameApp::CreateBoard()
{
    CBoardServices board;
    board.mApp = this;
    board.mGui = mGui.get();
    board.mProcessor = mProcessor.get();
    board.mLevel = mLevelController.get();
    board.mField = mField.get();
    board.mBall = mBall.get();
    board.mBackground = mBackground.get();
    board.mAnims = mAnims.get();
    board.mTracks = mTracks.get();
    board.mCurves = mCurves.get();
    board.mParticles = &CParticleSystem::Get();
    board.mPanel = mPanel.get();
    board.mFlow = this;
    board.mPause = mCommands.get();
    // The board exists before the bonuses, which take it as one of their effects.
    mBoard = std::make_unique<CBoardWidget>(board);
    mBoard->Resize(0, 0, mWidth, mHeight);

    GameBonusParts parts;
    // The effects list takes the board and the level controller, so both must exist here.
    parts.mEffects = {this,          mProcessor.get(), mField.get(),  mBall.get(),
                      mBonusBase.get(), mTracks.get(), mAnims.get(), mImages.get(),
                      mAtlas.get(),  nullptr,          mBoard.get(), mLevelController.get()};
    parts.mBanner = mBanner.get();
    parts.mEnergy = mLevelController.get();
    mBonuses = std::make_unique<CGameBonuses>(parts);
    mBonuses->Init();
    // The bonus names are copied from the GUI's list, read from gui.xml.
    mBonuses->FieldBonuses().SetBonusNames({mGui->mBonusNames.begin(), mGui->mBonusNames.end()});
    // The board fires the field bonuses through this pointer, owned by mBonuses.
    mBoard->SetFieldBonuses(&mBonuses->FieldBonuses());

    LevelHostLinks& host = mLevelHost->Links();
    // The host reaches the field bonuses, shell and super bonus through mBonuses; it must not
    // outlive it, which the destructor's order keeps.
    host.mBonuses = &mBonuses->FieldBonuses();
    host.mShell = &mBonuses->Shell();
    host.mSuperBonus = &mBonuses->SuperBonus();
    host.mBoard = mBoard.get();
}
