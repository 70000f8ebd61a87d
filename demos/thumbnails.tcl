# Thumbnails of a folder of models, with no display: every model file the
# library reads (OBJ with its materials, and every format kexImport reads
# where ruvexutil has it) becomes a PNG, lit, framed by its bounding box.
#
#   tclsh demos/thumbnails.tcl inputFolder outputFolder ?-size N?
#
# Runs in a plain tclsh (no Tk, no X server): the frames are drawn in an
# offscreen context.  One line per file ("12/40 spider.obj 0.05 s"), then
# a summary; the exit status is 1 when a file could not be read.
lappend auto_path [file join [file dirname [info script]] .. build]
package require ruvexgl 0.3.3
package require ruvexutil 0.3.3

# --- arguments ----------------------------------------------------------------

proc usage {} {
    puts stderr "usage: tclsh thumbnails.tcl inputFolder outputFolder ?-size N?"
    exit 2
}
if {[llength $argv] != 2 && [llength $argv] != 4} usage
lassign $argv input output option size
if {$option eq ""} {
    set size 256
} elseif {$option ne "-size" || ![string is integer -strict $size] || $size < 16 || $size > 4096} {
    puts stderr "thumbnails: -size must be an integer from 16 to 4096"
    exit 2
}
if {![file isdirectory $input]} {
    puts stderr "thumbnails: \"$input\" is not a folder"
    exit 2
}
file mkdir $output

# OBJ always, through kexReadOBJ; with kexImport (assimp) every other
# format it reads.
set importable [expr {[info commands kexImport] ne "" ? [kexImportFormats] : {}}]
set files {}
foreach file [lsort -dictionary [glob -nocomplain -types f -directory $input *]] {
    set extension [string tolower [string trimleft [file extension $file] .]]
    if {$extension eq "obj" || $extension in $importable} {
        lappend files $file
    }
}

# --- the model ----------------------------------------------------------------

# The model of a file, centred on the origin with its largest side 2 and
# with normals; NULL when the file cannot be read (the reader has said why
# on standard error).
proc readModel {file} {
    set extension [string tolower [file extension $file]]
    # STL holds one normal per facet, which many writers leave zero: the
    # facets' own are the ones it means.
    set normals [expr {$extension eq ".stl" ? "flat" : "keep"}]
    if {$extension eq ".obj"} {
        set model [kexReadOBJ $file]
    } elseif {[catch {kexImport $file -normals $normals} model]} {
        puts stderr "thumbnails: [file tail $file]: $model"
        set model NULL
    }
    if {$model eq "NULL"} {
        return NULL
    }
    kexUnitize $model
    if {![kexHaveVertexNormals $model]} {
        kexVertexNormals $model 90.0
    }
    return $model
}

# The radius of the model's bounding box, seen from its centre.
proc boundingRadius {model} {
    set extent [new_GLfloat 3]
    kexDimensions $model $extent
    set sum 0.0
    foreach i {0 1 2} {
        set sum [expr {$sum + [GLfloat_getitem $extent $i] ** 2}]
    }
    delete_GLfloat $extent
    return [expr {max(0.5 * sqrt($sum), 1e-3)}]
}

# --- the frame ----------------------------------------------------------------

proc setupLights {} {
    glEnable $::GL_DEPTH_TEST
    glEnable $::GL_LIGHTING
    glEnable $::GL_LIGHT0
    glEnable $::GL_NORMALIZE
    glLightModeli $::GL_LIGHT_MODEL_TWO_SIDE 1
    # From the upper left, behind the viewer; w 0: a direction.
    set v [ruvexVectorFromList GLfloat {-0.4 0.6 1.0 0.0}]
    glLightfv $::GL_LIGHT0 $::GL_POSITION $v
    GLfloat_setvector $v 0.25 0 3
    glLightModelfv $::GL_LIGHT_MODEL_AMBIENT $v
    delete_GLfloat $v
}

# Draws the model, tilted to show its top, its bounding box filling the
# frame of a 30-degree camera.
proc drawModel {model size} {
    set radius [boundingRadius $model]
    set distance [expr {$radius / sin(15 * acos(-1) / 180) * 1.05}]
    glViewport 0 0 $size $size
    glClearColor 0.93 0.93 0.95 1
    glClear [expr {$::GL_COLOR_BUFFER_BIT | $::GL_DEPTH_BUFFER_BIT}]
    glMatrixMode $::GL_PROJECTION
    glLoadIdentity
    gluPerspective 30 1 [expr {max($distance - 2 * $radius, 0.01)}] [expr {$distance + 2 * $radius}]
    glMatrixMode $::GL_MODELVIEW
    glLoadIdentity
    glTranslatef 0 0 [expr {-$distance}]
    glRotatef 20 1 0 0
    glRotatef -30 0 1 0
    set mode $::KEX_SMOOTH
    if {[kexHaveMaterials $model]} {
        set mode [expr {$mode | $::KEX_MATERIAL}]
    }
    kexDraw $model $mode
}

# --- the files ------------------------------------------------------------------

set context [ruvexglContext create -width $size -height $size -depth 1 -samples 4]
setupLights
set written 0
set failed {}
set used {}
set start [clock microseconds]
set n 0
foreach file $files {
    incr n
    set began [clock microseconds]
    set model [readModel $file]
    set name [file tail $file]
    if {$model eq "NULL"} {
        lappend failed $name
        puts "$n/[llength $files] $name not read"
        continue
    }
    drawModel $model $size
    kexDeleteModel $model
    # spider.obj gives spider.png; a second spider.* keeps its extension.
    set png [file rootname $name].png
    if {$png in $used} {
        set png $name.png
    }
    lappend used $png
    if {[catch {$context write [file join $output $png]} message]} {
        lappend failed $name
        puts "$n/[llength $files] $name not written: $message"
        continue
    }
    incr written
    puts [format "%d/%d %s %.2f s" $n [llength $files] $name \
              [expr {([clock microseconds] - $began) / 1e6}]]
}
$context destroy
puts [format "%d model files, %d thumbnails of %d x %d in %s, %d failed, %.2f s" \
          [llength $files] $written $size $size $output [llength $failed] \
          [expr {([clock microseconds] - $start) / 1e6}]]
exit [expr {[llength $failed] > 0}]
