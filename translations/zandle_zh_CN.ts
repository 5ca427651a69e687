<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutDialog</name>
    <message>
        <source>Version %1</source>
        <translation>版本 %1</translation>
    </message>
    <message>
        <source>A desktop organiser that gathers the files on your desktop into translucent glass fences.</source>
        <translation>把桌面上的文件收进半透明玻璃围栏的桌面整理工具。</translation>
    </message>
    <message>
        <source>Released under the MIT License</source>
        <translation>以 MIT 许可证发布</translation>
    </message>
    <message>
        <source>About Zandle</source>
        <translation>关于 Zandle</translation>
    </message>
    <message>
        <source>Document: %1</source>
        <translation>文档：%1</translation>
    </message>
</context>
<context>
    <name>AppearanceSection</name>
    <message>
        <source>Fence Appearance</source>
        <translation>围栏外观</translation>
    </message>
    <message>
        <source>No fences yet</source>
        <translation>还没有围栏</translation>
    </message>
</context>
<context>
    <name>Application</name>
    <message>
        <source>Zandle Settings</source>
        <translation>Zandle 设置</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>桌面</translation>
    </message>
    <message>
        <source>Choose a folder for the fence to mirror live</source>
        <translation>选择一个文件夹，围栏将实时镜像它的内容</translation>
    </message>
    <message>
        <source>New Fence</source>
        <translation>新围栏</translation>
    </message>
    <message>
        <source>Create Portal</source>
        <translation>创建门户</translation>
    </message>
    <message>
        <source>Use This Folder</source>
        <translation>绑定文件夹</translation>
    </message>
</context>
<context>
    <name>DataSection</name>
    <message>
        <source>Data</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>在文件管理器中显示</translation>
    </message>
</context>
<context>
    <name>DeleteFenceQuestion</name>
    <message>
        <source>Delete “%1”?</source>
        <translation>删除「%1」？</translation>
    </message>
    <message>
        <source>This fence holds 1 file. What should happen to it?</source>
        <translation>围栏里收纳了 1 个文件，删除后如何处理？</translation>
    </message>
    <message>
        <source>This fence holds %1 files. What should happen to them?</source>
        <translation>围栏里收纳了 %1 个文件，删除后如何处理？</translation>
    </message>
</context>
<context>
    <name>DesktopSection</name>
    <message>
        <source>Desktop</source>
        <translation>桌面</translation>
    </message>
    <message>
        <source>Hide the desktop&apos;s own icons</source>
        <translation>隐藏桌面真实图标</translation>
    </message>
    <message>
        <source>Double-click the empty desktop to enter or leave the clean desktop</source>
        <translation>双击空白桌面进入 / 退出清爽桌面</translation>
    </message>
    <message>
        <source>The desktop&apos;s own icons are hidden through the desktop file manager (pcmanfm, Caja, Nemo or xfdesktop) and come back when Zandle quits.</source>
        <translation>隐藏真实图标由桌面文件管理器（pcmanfm、Caja、Nemo 或 xfdesktop）完成，退出时自动恢复。</translation>
    </message>
    <message>
        <source>The desktop&apos;s own icons are hidden through %1 and come back when Zandle quits.</source>
        <translation>隐藏真实图标由 %1 完成，退出时自动恢复。</translation>
    </message>
    <message>
        <source>Clean desktop: the fences and the desktop&apos;s own icons are hidden together, leaving only the wallpaper. %1</source>
        <translation>清爽桌面 = 围栏和真实图标一起隐藏，只留壁纸。%1</translation>
    </message>
    <message>
        <source>This X server has no XInput 2: Zandle cannot see double-clicks on the desktop here.</source>
        <translation>此 X 服务器没有 XInput 2：Zandle 在这里无法识别桌面上的双击。</translation>
    </message>
</context>
<context>
    <name>DrawView</name>
    <message>
        <source>Drag a rectangle to create a fence · Right-click / Esc to cancel</source>
        <translation>拖出矩形创建围栏 · 右键 / Esc 取消</translation>
    </message>
    <message>
        <source>Zandle: Draw New Fence</source>
        <translation>Zandle 框选新建围栏</translation>
    </message>
</context>
<context>
    <name>EmptyFence</name>
    <message>
        <source>Folder is empty</source>
        <translation>文件夹为空</translation>
    </message>
    <message>
        <source>Drag files here</source>
        <translation>把文件拖到这里</translation>
    </message>
</context>
<context>
    <name>FenceAppearanceBlock</name>
    <message>
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <source>Corner radius</source>
        <translation>圆角</translation>
    </message>
    <message>
        <source>Clear glass (more transparent)</source>
        <translation>通透玻璃（更透明）</translation>
    </message>
</context>
<context>
    <name>FenceChoices</name>
    <message>
        <source>Clear</source>
        <translation>清透</translation>
    </message>
    <message>
        <source>Lake Blue</source>
        <translation>湖蓝</translation>
    </message>
    <message>
        <source>Violet</source>
        <translation>紫罗兰</translation>
    </message>
    <message>
        <source>Mint</source>
        <translation>薄荷</translation>
    </message>
    <message>
        <source>Amber</source>
        <translation>琥珀</translation>
    </message>
    <message>
        <source>Rose</source>
        <translation>蔷薇</translation>
    </message>
    <message>
        <source>Graphite</source>
        <translation>石墨</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>手动排列</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>按名称</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>按类型</translation>
    </message>
    <message>
        <source>Date Added</source>
        <translation>按添加时间</translation>
    </message>
</context>
<context>
    <name>FenceMenu</name>
    <message>
        <source>Small</source>
        <translation>小</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>大</translation>
    </message>
    <message>
        <source>Sheer</source>
        <translation>清透</translation>
    </message>
    <message>
        <source>Soft</source>
        <translation>轻柔</translation>
    </message>
    <message>
        <source>Regular</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>Dense</source>
        <translation>浓郁</translation>
    </message>
    <message>
        <source>Rename…</source>
        <translation>重命名…</translation>
    </message>
    <message>
        <source>Roll Down</source>
        <translation>展开</translation>
    </message>
    <message>
        <source>Roll Up</source>
        <translation>卷起</translation>
    </message>
    <message>
        <source>Icon Size</source>
        <translation>图标大小</translation>
    </message>
    <message>
        <source>Sort By</source>
        <translation>排序方式</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>外观</translation>
    </message>
    <message>
        <source>Corner Radius</source>
        <translation>圆角</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <source>Frosted Glass</source>
        <translation>磨砂玻璃</translation>
    </message>
    <message>
        <source>Clear Glass</source>
        <translation>通透玻璃</translation>
    </message>
    <message>
        <source>More Appearance Settings…</source>
        <translation>更多外观设置…</translation>
    </message>
    <message>
        <source>Glass Tint</source>
        <translation>玻璃配色</translation>
    </message>
    <message>
        <source>Choose Another Folder…</source>
        <translation>改绑其他文件夹…</translation>
    </message>
    <message>
        <source>Convert to Collection Fence</source>
        <translation>转为普通围栏</translation>
    </message>
    <message>
        <source>Make Folder Portal…</source>
        <translation>绑定文件夹门户…</translation>
    </message>
    <message>
        <source>Delete Fence</source>
        <translation>删除围栏</translation>
    </message>
</context>
<context>
    <name>FenceTitleBar</name>
    <message>
        <source>Fence options</source>
        <translation>围栏选项</translation>
    </message>
    <message>
        <source>Roll down the fence</source>
        <translation>展开围栏</translation>
    </message>
    <message>
        <source>Roll up the fence</source>
        <translation>卷起围栏</translation>
    </message>
    <message>
        <source>Fence name</source>
        <translation>围栏名称</translation>
    </message>
</context>
<context>
    <name>GeneralSection</name>
    <message>
        <source>General</source>
        <translation>通用</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>开机自动启动</translation>
    </message>
    <message>
        <source>Icon size of every fence</source>
        <translation>全局图标大小</translation>
    </message>
</context>
<context>
    <name>HotKeySection</name>
    <message>
        <source>Clean desktop (fences and icons hidden)</source>
        <translation>清爽桌面（围栏+图标全隐）</translation>
    </message>
    <message>
        <source>Draw a new fence</source>
        <translation>框选新建围栏</translation>
    </message>
    <message>
        <source>Show or hide the fences only</source>
        <translation>仅显隐围栏</translation>
    </message>
    <message>
        <source>Tray menu → Hide All Fences</source>
        <translation>托盘菜单 → 隐藏所有围栏</translation>
    </message>
    <message>
        <source>Hot Keys</source>
        <translation>快捷键</translation>
    </message>
    <message>
        <source>Double-click a fence&apos;s title bar to roll it up; drag the title bar to move the fence.</source>
        <translation>双击围栏标题栏可将其卷起；拖动标题栏移动围栏。</translation>
    </message>
</context>
<context>
    <name>ItemMenu</name>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>在文件管理器中显示</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>移到回收站</translation>
    </message>
    <message>
        <source>Move to Desktop</source>
        <translation>移到桌面</translation>
    </message>
    <message>
        <source>Remove from Fence</source>
        <translation>从围栏移除</translation>
    </message>
</context>
<context>
    <name>Prompts</name>
    <message>
        <source>Move Files to Desktop</source>
        <translation>文件移到桌面</translation>
    </message>
    <message>
        <source>Leave Files in Place</source>
        <translation>文件留在原地</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>SettingsHeader</name>
    <message>
        <source>Desktop fences</source>
        <translation>桌面围栏</translation>
    </message>
</context>
<context>
    <name>SnapshotList</name>
    <message>
        <source>Restore</source>
        <translation>恢复</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>SnapshotName</name>
    <message>
        <source>Snapshot %1</source>
        <translation>快照 %1</translation>
    </message>
</context>
<context>
    <name>SnapshotSection</name>
    <message>
        <source>Layout Snapshots</source>
        <translation>布局快照</translation>
    </message>
    <message>
        <source>Save and restore where every fence is and whether it is rolled up, in one click</source>
        <translation>一键保存/恢复所有围栏的位置与卷起状态</translation>
    </message>
    <message>
        <source>Save Current Layout</source>
        <translation>保存当前布局</translation>
    </message>
</context>
<context>
    <name>TrayMenu</name>
    <message>
        <source>Save Current Layout</source>
        <translation>保存当前布局</translation>
    </message>
    <message>
        <source>Show All Fences</source>
        <translation>显示所有围栏</translation>
    </message>
    <message>
        <source>Hide All Fences</source>
        <translation>隐藏所有围栏</translation>
    </message>
    <message>
        <source>Restore Desktop Icons</source>
        <translation>恢复桌面真实图标</translation>
    </message>
    <message>
        <source>Hide Desktop Icons</source>
        <translation>隐藏桌面真实图标</translation>
    </message>
    <message>
        <source>Exit Clean Desktop</source>
        <translation>退出清爽桌面</translation>
    </message>
    <message>
        <source>Clean Desktop</source>
        <translation>清爽桌面</translation>
    </message>
    <message>
        <source>Layout Snapshots</source>
        <translation>布局快照</translation>
    </message>
    <message>
        <source>New Empty Fence</source>
        <translation>新建空围栏</translation>
    </message>
    <message>
        <source>Draw New Fence</source>
        <translation>框选新建围栏</translation>
    </message>
    <message>
        <source>New Folder Portal…</source>
        <translation>新建文件夹门户…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>设置…</translation>
    </message>
    <message>
        <source>About Zandle</source>
        <translation>关于 Zandle</translation>
    </message>
    <message>
        <source>Quit Zandle</source>
        <translation>退出 Zandle</translation>
    </message>
</context>
</TS>
